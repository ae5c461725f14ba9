// The projection of the frame being built: what each draw source needs to place its items.
#pragma once

#include <optional>

#include "engine/core/Math.h"

namespace engine {

class Camera;

struct RenderView {
    /// The main camera, or nullptr: then world items are not drawn.
    const Camera* Cam = nullptr;
    /// Logical screen size in pixels.
    int Width = 0;
    int Height = 0;
    /// The world rectangle the camera shows (empty without a camera).
    Rect World;
    /// Screen rectangle of the first enabled sprite mask on an active object, if any.
    std::optional<Rect> MaskClip;

    /// World point to logical screen pixels (origin lower-left, y up).
    Vec2 WorldToScreen(Vec3 world) const {
        if (World.w <= 0.0f || World.h <= 0.0f) {
            return {world.x, world.y};
        }
        return {(world.x - World.x) / World.w * float(Width), (world.y - World.y) / World.h * float(Height)};
    }
    /// Screen-space bounds of a world rectangle.
    Rect WorldRectToScreen(const Rect& r) const {
        Vec2 a = WorldToScreen({r.x, r.y, 0.0f});
        Vec2 b = WorldToScreen({r.x + r.w, r.y + r.h, 0.0f});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
    /// True when the rectangle overlaps the screen.
    bool OnScreen(const Rect& r) const {
        return r.x < float(Width) && r.y < float(Height) && r.x + r.w > 0.0f && r.y + r.h > 0.0f;
    }
};

} // namespace engine
