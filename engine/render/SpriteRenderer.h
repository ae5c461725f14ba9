// Draws a sprite at its object's transform, tinted, in a sorting layer and order, optionally masked.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

namespace engine {

enum class MaskInteraction {
    None,               ///< drawn everywhere
    VisibleInsideMask,  ///< clipped to the rectangle of the active sprite mask
    VisibleOutsideMask, ///< drawn only where no mask is (treated as None when clipping is rectangular)
};

class SpriteRenderer : public ComponentOf<SpriteRenderer> {
public:
    SpritePtr Sprite;
    /// Tint; its alpha is the sprite's opacity.
    Color Tint = Color::White();
    std::string SortingLayerName = "Default";
    int SortingOrder = 0;
    MaskInteraction Mask = MaskInteraction::None;
    bool Enabled = true;
    /// Draw size in world units before the transform's scale; zero means the sprite's own size.
    Vec2 Size;
    bool FlipX = false;
    bool FlipY = false;
    /// Above 0: the sprite loops on its own (a blink, a pulse) and looks right at this many steps a
    /// second; while nothing else moves the window then steps at that rate instead of its full rate.
    float AmbientRate = 0.0f;

protected:
    void OnAttached() override;
};

/// A rectangular mask: sprites with VisibleInsideMask are clipped to its world rectangle.
class SpriteMask : public ComponentOf<SpriteMask> {
public:
    /// Size in world units before the transform's scale, centred on the object.
    Vec2 Size{1.0f, 1.0f};
    bool Enabled = true;
    /// World-space rectangle covered by the mask (axis-aligned bounds).
    Rect WorldRect() const;

protected:
    void OnAttached() override;
};

} // namespace engine
