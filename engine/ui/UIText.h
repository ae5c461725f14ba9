// UI text labels: a string drawn in the rectangle with a size, colour, alignment and style.
// The text is rasterised once into a texture and again only when its text, size or style changes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIGraphic.h"

namespace engine {

class UIText : public ComponentOf<UIText, UIGraphic> {
public:
    /// Texts take no touches by default (RaycastTarget false): labels on buttons let the button's
    /// image take them.
    UIText();

    /// UTF-8; '\n' starts a new line.
    std::string Text;
    /// In canvas units (one canvas unit is one screen pixel at scale factor 1).
    float FontSize = 36.0f;
    TextAlignH AlignH = TextAlignH::Center;
    TextAlignV AlignV = TextAlignV::Middle;
    bool Bold = false;
    /// Break lines that are wider than the rectangle.
    bool Wrap = false;
    /// A border of OutlineColor around the glyphs, OutlineWidth canvas units thick.
    bool Outline = false;
    Color OutlineColor = Color::Black();
    float OutlineWidth = 2.0f;
    /// A copy of the text in ShadowColor, ShadowOffset canvas units away, under it.
    bool Shadow = false;
    Color ShadowColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vec2 ShadowOffset{2.0f, -2.0f};

    /// Makes the textures match the text, its size at `pixelsPerUnit` screen pixels per canvas unit
    /// and its style, rasterising only when one of them changed since last time. `wrapWidth` is the
    /// rectangle's width in canvas units. False when there is nothing to draw.
    bool Prepare(float pixelsPerUnit, float wrapWidth);

    /// The text's texture after Prepare (white glyphs, tinted when drawn), or nullptr.
    const TexturePtr& GlyphTexture() const { return m_Glyphs; }
    const TexturePtr& OutlineTexture() const { return m_OutlineTex; }
    /// Outline thickness in texture pixels the outline texture was made with.
    int PreparedOutlinePixels() const { return m_Key.OutlinePx; }
    /// How many times this label was rasterised (each change of text, size or style counts once).
    int RasterCount() const { return m_RasterCount; }

private:
    struct Key {
        std::string Text;
        int PixelSize = 0;
        bool Bold = false;
        int WrapPx = 0;
        TextAlignH Align = TextAlignH::Left;
        int OutlinePx = 0;
        bool operator==(const Key&) const = default;
    };

    Key m_Key;
    bool m_HasKey = false;
    bool m_Ok = false;
    TexturePtr m_Glyphs;
    TexturePtr m_OutlineTex;
    int m_RasterCount = 0;
};

} // namespace engine
