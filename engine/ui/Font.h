// Turning a line (or a wrapped paragraph) of text into an alpha image. The UI draws through this
// interface; the SDL backend supplies the real rasteriser (system fonts found through fontconfig).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextRequest {
    /// UTF-8.
    std::string_view Text;
    /// Font size in screen pixels.
    int PixelSize = 16;
    bool Bold = false;
    /// Wrap lines longer than this many pixels; 0 breaks lines only at '\n'.
    int WrapWidth = 0;
    /// How lines of a wrapped paragraph line up with each other.
    TextAlignH Align = TextAlignH::Left;
    /// Pixels of outline around the glyphs: the image is the outline's shape, 2 * Outline larger
    /// than the plain text in each direction. 0 for the plain glyphs.
    int Outline = 0;
};

struct TextImage {
    int Width = 0;
    int Height = 0;
    /// Width * Height pixels R, G, B, A: white, the glyph coverage in alpha.
    std::vector<uint8_t> Pixels;
};

class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;
    /// Draws `request` into `out`. False when it cannot (no font, empty text, too large); then
    /// `out` is left empty.
    virtual bool Render(const TextRequest& request, TextImage& out) = 0;
};

namespace Fonts {
/// The rasteriser texts use from now on (shared by every engine of the process); nullptr removes it.
void SetRasterizer(std::shared_ptr<FontRasterizer> rasterizer);
/// The installed rasteriser, or nullptr (texts then draw nothing).
FontRasterizer* Rasterizer();
} // namespace Fonts

} // namespace engine
