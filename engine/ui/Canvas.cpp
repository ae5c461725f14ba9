// Canvas sizing from the screen and the scaler, its place in the world under the main camera, and
// its registration with the UI system while enabled.
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

Vec2 ScreenSize() {
    return {float(std::max(1, Screen::Width())), float(std::max(1, Screen::Height()))};
}

bool PositiveFinite(float v) {
    return std::isfinite(v) && v > 0.0f;
}

} // namespace

// [SECTION] Scaler

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    float factor = 1.0f;
    if (Mode == CanvasScaleMode::ConstantPixelSize) {
        factor = ScaleFactor;
    } else if (PositiveFinite(ReferenceResolution.x) && PositiveFinite(ReferenceResolution.y) &&
               PositiveFinite(screen.x) && PositiveFinite(screen.y)) {
        // Blending on a log scale: a screen twice as wide and half as high at 0.5 keeps scale 1.
        const float match = std::isfinite(MatchWidthOrHeight) ? Clamp01(MatchWidthOrHeight) : 0.0f;
        const float logW = std::log2(screen.x / ReferenceResolution.x);
        const float logH = std::log2(screen.y / ReferenceResolution.y);
        factor = std::exp2(Lerp(logW, logH, match));
    }
    return PositiveFinite(factor) ? factor : 1.0f;
}

// [SECTION] Canvas

Canvas::Canvas(const Canvas& other)
    : ComponentOf(other), RenderMode(other.RenderMode), SortingOrder(other.SortingOrder),
      SortingLayerName(other.SortingLayerName) {}

Canvas::~Canvas() {
    if (m_Registered) {
        if (UISystem* ui = UISystem::Find()) {
            ui->Unregister(*this);
        }
    }
}

void CanvasScaler::OnAttached() {
    Object().RegisterTyped(this);
}

void Canvas::OnAttached() {
    Object().RegisterTyped(this);
    Object().MarkShapesLayout();
    Object().MarkDrivesLayout();
}

UIRect* Canvas::RootRect() const {
    return Object().FindTyped<UIRect>();
}

bool Canvas::IsRoot() const {
    const UIRect* rect = RootRect();
    return !rect || !rect->ParentRect();
}

float Canvas::ScaleFactor() {
    if (!m_HasLayout) {
        Refresh();
    }
    return m_ScaleFactor;
}

Vec2 Canvas::Size() {
    if (RenderMode == CanvasRenderMode::WorldSpace || !IsRoot()) {
        const UIRect* rect = RootRect();
        return rect ? rect->Size() : Vec2{};
    }
    if (!m_HasLayout) {
        Refresh();
    }
    return m_Size;
}

void Canvas::Refresh() {
    if (RenderMode == CanvasRenderMode::WorldSpace || !IsRoot()) {
        m_ScaleFactor = 1.0f;
        m_HasLayout = true;
        return;
    }
    const Vec2 screen = ScreenSize();
    const CanvasScaler* scaler = Object().FindTyped<CanvasScaler>();
    const float factor = scaler ? scaler->ScaleFactorFor(screen) : 1.0f;
    const Vec2 size = screen / factor;
    const bool first = !m_HasLayout;
    const Vec2 oldSize = m_Size;
    // Set before anything below asks for sizes (they come back here).
    m_ScaleFactor = factor;
    m_Size = size;
    m_HasLayout = true;
    UIRect* rect = RootRect();
    if (!first && rect && oldSize != size) {
        rect->RelayoutChildren(oldSize, rect->Pivot());
    }
    PlaceInWorld();
}

// The canvas origin (its pivot) goes where the pivot's screen point shows in the world, at depth 0,
// scaled so that canvas units become world units of the main camera. Without a camera the world
// is the screen in pixels, as it is for drawing.
void Canvas::PlaceInWorld() {
    const UIRect* rect = RootRect();
    const Vec2 pivot = rect ? rect->Pivot() : Vec2{0.5f, 0.5f};
    const Vec2 screenPoint{pivot.x * m_Size.x * m_ScaleFactor, pivot.y * m_Size.y * m_ScaleFactor};
    Vec3 world{screenPoint.x, screenPoint.y, 0.0f};
    float unitsPerPixel = 1.0f;
    if (const Camera* cam = Camera::Main()) {
        const Rect view = cam->WorldView();
        const Vec2 screen = ScreenSize();
        if (PositiveFinite(view.h) && PositiveFinite(view.w)) {
            world = {view.x + screenPoint.x / screen.x * view.w, view.y + screenPoint.y / screen.y * view.h, 0.0f};
            unitsPerPixel = view.h / screen.y;
        }
    }
    const float s = unitsPerPixel * m_ScaleFactor;
    Transform& t = GetTransform();
    t.SetRotation(Quat{});
    t.SetPosition(world);
    Vec3 scale{s, s, s};
    if (const Transform* parent = t.Parent()) {
        const Vec3 ps = parent->LossyScale();
        scale = {ps.x != 0.0f ? s / ps.x : s, ps.y != 0.0f ? s / ps.y : s, ps.z != 0.0f ? s / ps.z : s};
    }
    t.SetLocalScale(scale);
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) {
    const float f = ScaleFactor();
    const UIRect* rect = RootRect();
    const Vec2 pivot = rect ? rect->Pivot() : Vec2{0.5f, 0.5f};
    const Vec2 size = Size();
    return {screen.x / f - pivot.x * size.x, screen.y / f - pivot.y * size.y};
}

void Canvas::Awake() {
    if (!RootRect()) {
        Object().AddComponent<UIRect>();
    }
}

void Canvas::OnEnable() {
    if (!m_Registered) {
        Engine::Get().System<UISystem>().Register(*this);
        m_Registered = true;
    }
    Refresh();
}

void Canvas::OnDisable() {
    if (m_Registered) {
        if (UISystem* ui = UISystem::Find()) {
            ui->Unregister(*this);
        }
        m_Registered = false;
    }
}

} // namespace engine
