// Text labels: deciding when the glyph textures must be made again, and making them.
#include "engine/ui/UIText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Far beyond any label of the game; keeps a wild value from asking for a huge bitmap.
constexpr int MaxPixelSize = 512;
constexpr int MaxOutlinePixels = 16;

int ToPixels(float units, float pixelsPerUnit, int lo, int hi) {
    const float px = units * pixelsPerUnit;
    if (!std::isfinite(px)) {
        return lo;
    }
    return int(std::clamp(std::lround(px), long(lo), long(hi)));
}

TexturePtr ToTexture(TextImage& image, const char* name) {
    return Texture::Create(image.Width, image.Height, std::move(image.Pixels), name);
}

} // namespace

UIText::UIText() {
    m_Kind = UIGraphicKind::Text;
    RaycastTarget = false;
}

bool UIText::Prepare(float pixelsPerUnit, float wrapWidth) {
    if (!std::isfinite(pixelsPerUnit) || !(pixelsPerUnit > 0.0f)) {
        return false;
    }
    // Compare without building a new key (no allocation while nothing changes).
    const int pixelSize = ToPixels(FontSize, pixelsPerUnit, 1, MaxPixelSize);
    const int wrapPx = Wrap ? ToPixels(wrapWidth, pixelsPerUnit, 1, 1 << 14) : 0;
    const int outlinePx = Outline ? ToPixels(OutlineWidth, pixelsPerUnit, 1, MaxOutlinePixels) : 0;
    // Alignment shapes the image only when there are lines to line up.
    const bool lines = wrapPx > 0 || Text.find('\n') != std::string::npos;
    const TextAlignH align = lines ? AlignH : TextAlignH::Left;
    if (m_HasKey && m_Key.Text == Text && m_Key.PixelSize == pixelSize && m_Key.Bold == Bold &&
        m_Key.WrapPx == wrapPx && m_Key.Align == align && m_Key.OutlinePx == outlinePx) {
        return m_Ok;
    }
    m_Key = {Text, pixelSize, Bold, wrapPx, align, outlinePx};
    m_HasKey = true;
    m_Ok = false;
    m_Glyphs.reset();
    m_OutlineTex.reset();
    if (Text.empty()) {
        return false;
    }
    FontRasterizer* fonts = Fonts::Rasterizer();
    if (!fonts) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Error("ui: no font rasteriser installed, texts are not drawn");
        }
        return false;
    }
    ++m_RasterCount;
    TextRequest request{Text, pixelSize, Bold, wrapPx, align, 0};
    TextImage image;
    if (!fonts->Render(request, image) || image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() != size_t(image.Width) * size_t(image.Height) * 4) {
        return false;
    }
    m_Glyphs = ToTexture(image, "text");
    if (outlinePx > 0) {
        request.Outline = outlinePx;
        TextImage outline;
        if (fonts->Render(request, outline) && outline.Width > 0 && outline.Height > 0 &&
            outline.Pixels.size() == size_t(outline.Width) * size_t(outline.Height) * 4) {
            m_OutlineTex = ToTexture(outline, "text-outline");
        }
    }
    m_Ok = true;
    return true;
}

} // namespace engine
