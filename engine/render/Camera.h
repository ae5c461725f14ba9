// Orthographic camera: what part of the world the screen shows, and conversions between the two.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera : public ComponentOf<Camera> {
public:
    /// Half the visible world height.
    float OrthographicSize = 5.0f;
    Color Background = Color::Hex(0x101018);
    bool Enabled = true;

    /// The first enabled camera on an active object tagged "MainCamera" (active scene first, then
    /// the earliest made).
    static Camera* Main();

    /// Width over height of the screen.
    float Aspect() const;
    /// Screen pixels (origin lower-left, y up) to world units; z is kept from the camera plane.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// The visible world rectangle.
    Rect WorldView() const;

protected:
    void OnAttached() override;
};

} // namespace engine
