// The root of a UI tree and how it maps onto the screen: a screen-space canvas covers the screen in
// canvas units (scaled by its CanvasScaler) and sits in the world under the main camera, so the
// world position of any UI object is where it shows. A world-space canvas is placed by its transform.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class UIRect;

enum class CanvasRenderMode {
    /// Covers the screen, drawn after the world; placed each frame in front of the main camera.
    ScreenSpaceOverlay,
    /// A rectangle in the world (its root rectangle's size delta), drawn with the world's sprites.
    WorldSpace,
};

class Canvas : public ComponentOf<Canvas, Behaviour> {
public:
    Canvas() = default;
    Canvas(const Canvas& other);
    ~Canvas() override;

    CanvasRenderMode RenderMode = CanvasRenderMode::ScreenSpaceOverlay;
    /// Canvases draw (and take the pointer) in this order; a higher order is on top.
    int SortingOrder = 0;
    /// World-space canvases only: the sorting layer they draw in among the sprites.
    std::string SortingLayerName = "Default";

    /// Screen pixels per canvas unit (screen space; 1 for world-space canvases).
    float ScaleFactor();
    /// Canvas size in canvas units: the screen divided by the scale factor (screen space), or the
    /// root rectangle's size (world space).
    Vec2 Size();
    /// Takes the current screen size, scale and main camera: the size, the children's places and
    /// the canvas transform follow. Runs every frame; call it after changing the screen mid-frame.
    void Refresh();
    /// False for a canvas under another UI rectangle: it lays out as a plain group of its parent's tree.
    bool IsRoot() const;
    /// The rectangle on the canvas object (the canvas adds one when it wakes without it).
    UIRect* RootRect() const;

    /// Screen pixels to this canvas's local units (screen space), e.g. to place UI at the pointer.
    Vec2 ScreenToCanvas(Vec2 screen);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnAttached() override;

private:
    void PlaceInWorld();

    float m_ScaleFactor = 1.0f;
    Vec2 m_Size;
    bool m_HasLayout = false;
    bool m_Registered = false;
};

enum class CanvasScaleMode {
    /// One canvas unit is ScaleFactor screen pixels.
    ConstantPixelSize,
    /// Scales a layout made for ReferenceResolution to the screen (see MatchWidthOrHeight).
    ScaleWithScreenSize,
};

/// Sits next to a Canvas and sets its scale factor.
class CanvasScaler : public ComponentOf<CanvasScaler> {
public:
    CanvasScaleMode Mode = CanvasScaleMode::ScaleWithScreenSize;
    /// ConstantPixelSize: screen pixels per canvas unit.
    float ScaleFactor = 1.0f;
    Vec2 ReferenceResolution{1080.0f, 1920.0f};
    /// 0 fits the reference width to the screen width, 1 the height, values between blend the two
    /// (on a log scale, so 0.5 treats growing and shrinking alike).
    float MatchWidthOrHeight = 0.0f;

    /// Screen pixels per canvas unit for a screen of this size (always a finite positive value).
    float ScaleFactorFor(Vec2 screenSize) const;

protected:
    void OnAttached() override;
};

} // namespace engine
