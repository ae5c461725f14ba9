// A sprite: a rectangle of a texture, its pivot and how many texture pixels make one world unit.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

struct Sprite {
    TexturePtr Tex;
    /// Pixel rectangle inside the texture (x, y from the top-left of the image).
    Rect PixelRect;
    /// 0..1 inside the rectangle, (0, 0) the lower-left corner.
    Vec2 Pivot{0.5f, 0.5f};
    float PixelsPerUnit = 100.0f;
    std::string Name;

    Vec2 WorldSize() const { return {PixelRect.w / PixelsPerUnit, PixelRect.h / PixelsPerUnit}; }

    /// A sprite covering the whole texture.
    static std::shared_ptr<Sprite> FromTexture(TexturePtr tex, float pixelsPerUnit, Vec2 pivot = {0.5f, 0.5f},
                                               std::string name = {});
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace engine
