// Rectangle layout: sizes from anchors, positions kept on the transform, children following a resize.
#include "engine/ui/UIRect.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRectMask.h"

namespace engine {
namespace {

// Guards the setters: a NaN or infinity stored here would spread through Size() and the anchor
// reference into every child's position.
bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

// [SECTION] Registration

// The UI system and the rectangles around this one find it through the object's typed list.
void UIRect::OnAttached() {
    Object().RegisterTyped(this);
    Object().MarkShapesLayout();
}

// The tree walk reads masks from this list, and only on objects that also have a UIRect.
void UIRectMask::OnAttached() {
    Object().RegisterTyped(this);
}

// Images and texts are both listed under the base type, so one walk meets them in order and
// drawing tells them apart by Kind().
void UIGraphic::OnAttached() {
    Object().RegisterTyped(this);
}

// [SECTION] Queries

UIRect* UIRect::ParentRect() const {
    const Transform* parent = GetTransform().Parent();
    if (!parent) {
        return nullptr;
    }
    const int id = parent->Object().InstanceId();
    // A reparent changes the pointer, and a new transform at a reused address changes the id;
    // either mismatch leads to a fresh lookup.
    if (parent == m_CachedParent && id == m_CachedParentId) {
        return m_CachedParentRect;
    }
    // Only found rectangles are cached: components can be added later but never removed.
    UIRect* rect = parent->Object().FindTyped<UIRect>();
    if (rect) {
        m_CachedParent = parent;
        m_CachedParentId = id;
        m_CachedParentRect = rect;
    }
    return rect;
}

// A parent rectangle wins: a canvas nested under one is sized by its anchors like any other
// element.
Canvas* UIRect::DrivingCanvas() const {
    if (ParentRect()) {
        return nullptr;
    }
    Canvas* canvas = Object().FindTyped<Canvas>();
    return canvas && canvas->RenderMode == CanvasRenderMode::ScreenSpaceOverlay ? canvas : nullptr;
}

// With anchors 0 and 1 on an axis, a parent 800 long and a delta of -20, the result is 780. With
// equal anchors the parent's size drops out.
Vec2 UIRect::SizeIn(Vec2 parentSize) const {
    return {(m_AnchorMax.x - m_AnchorMin.x) * parentSize.x + m_SizeDelta.x,
            (m_AnchorMax.y - m_AnchorMin.y) * parentSize.y + m_SizeDelta.y};
}

// Worked out afresh up the parent chain on each call, so a changed ancestor shows at once. Without
// a parent rectangle or driving canvas the anchors have no effect.
Vec2 UIRect::Size() const {
    if (UIRect* parent = ParentRect()) {
        return SizeIn(parent->Size());
    }
    if (Canvas* canvas = DrivingCanvas()) {
        return canvas->Size();
    }
    return m_SizeDelta;
}

Rect UIRect::LocalRect() const {
    const Vec2 size = Size();
    return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

void UIRect::GetWorldCorners(Vec3 (&corners)[4]) const {
    const Rect r = LocalRect();
    const Mat4 world = GetTransform().LocalToWorld();
    corners[0] = world.TransformPoint({r.x, r.y, 0.0f});
    corners[1] = world.TransformPoint({r.x + r.w, r.y, 0.0f});
    corners[2] = world.TransformPoint({r.x + r.w, r.y + r.h, 0.0f});
    corners[3] = world.TransformPoint({r.x, r.y + r.h, 0.0f});
}

// The point of the parent's local space the anchored position counts from: the pivot's place in
// the anchor box (the parent's local origin is its own pivot).
Vec2 UIRect::AnchorReferenceIn(Vec2 parentSize, Vec2 parentPivot) const {
    const Vec2 a{m_AnchorMin.x + (m_AnchorMax.x - m_AnchorMin.x) * m_Pivot.x,
                 m_AnchorMin.y + (m_AnchorMax.y - m_AnchorMin.y) * m_Pivot.y};
    // Stretched anchors 0 to 1 with pivot 0.5 give a = 0.5; in a parent 800 wide with pivot 0 the
    // reference is x = 400.
    return {(a.x - parentPivot.x) * parentSize.x, (a.y - parentPivot.y) * parentSize.y};
}

Vec2 UIRect::AnchorReference() const {
    if (UIRect* parent = ParentRect()) {
        return AnchorReferenceIn(parent->Size(), parent->Pivot());
    }
    return {};
}

Vec2 UIRect::AnchoredPosition() const {
    return GetTransform().LocalPosition().XY() - AnchorReference();
}

// [SECTION] Changes

void UIRect::WriteLocalXY(Vec2 xy) {
    Transform& t = GetTransform();
    Vec3 p = t.LocalPosition();
    // An unchanged position is not written, so a relayout that moves nothing leaves the transform
    // alone. Depth is kept.
    if (p.x != xy.x || p.y != xy.y) {
        t.SetLocalPosition({xy.x, xy.y, p.z});
    }
}

void UIRect::SetAnchoredPosition(Vec2 position) {
    if (Finite(position)) {
        WriteLocalXY(AnchorReference() + position);
    }
}

void UIRect::SetAnchoredPositionX(float x) {
    Vec2 p = AnchoredPosition();
    p.x = x;
    SetAnchoredPosition(p);
}

void UIRect::SetAnchoredPositionY(float y) {
    Vec2 p = AnchoredPosition();
    p.y = y;
    SetAnchoredPosition(p);
}

// The old size, pivot and anchored position must be read before `change` runs, because all three
// derive from the fields it overwrites. Afterwards the position is rebuilt from the new anchor
// reference, then the children follow.
template <class F> void UIRect::Reshape(F&& change) {
    const Vec2 oldSize = Size();
    const Vec2 oldPivot = m_Pivot;
    // A screen canvas's own rectangle is placed by the canvas.
    const bool driven = DrivingCanvas() != nullptr;
    const Vec2 anchored = driven ? Vec2{} : AnchoredPosition();
    change();
    // The position may come out the same and not be written, so the scene is told of the new shape
    // here.
    Object().GetScene().NoteChange();
    if (!driven) {
        WriteLocalXY(AnchorReference() + anchored);
    }
    RelayoutChildren(oldSize, oldPivot);
}

void UIRect::SetAnchorMin(Vec2 anchor) {
    if (Finite(anchor) && anchor != m_AnchorMin) {
        Reshape([&] { m_AnchorMin = anchor; });
    }
}

void UIRect::SetAnchorMax(Vec2 anchor) {
    if (Finite(anchor) && anchor != m_AnchorMax) {
        Reshape([&] { m_AnchorMax = anchor; });
    }
}

void UIRect::SetAnchors(Vec2 anchorMin, Vec2 anchorMax) {
    if (Finite(anchorMin) && Finite(anchorMax) && (anchorMin != m_AnchorMin || anchorMax != m_AnchorMax)) {
        // Both anchors change in one step, so the children are laid out once and never against a
        // half-changed box.
        Reshape([&] {
            m_AnchorMin = anchorMin;
            m_AnchorMax = anchorMax;
        });
    }
}

void UIRect::SetPivot(Vec2 pivot) {
    if (Finite(pivot) && pivot != m_Pivot) {
        Reshape([&] { m_Pivot = pivot; });
    }
}

void UIRect::SetSizeDelta(Vec2 sizeDelta) {
    if (Finite(sizeDelta) && sizeDelta != m_SizeDelta) {
        Reshape([&] { m_SizeDelta = sizeDelta; });
    }
}

// Solves SizeIn for the delta: 300 wanted in a parent 800 wide with anchors 0.25 and 0.5 gives 300
// - 200 = 100. Without a parent rectangle the delta is the size itself.
void UIRect::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    if (!std::isfinite(size)) {
        return;
    }
    UIRect* parent = ParentRect();
    const Vec2 parentSize = parent ? parent->Size() : Vec2{};
    Vec2 delta = m_SizeDelta;
    if (axis == RectAxis::Horizontal) {
        delta.x = size - parentSize.x * (m_AnchorMax.x - m_AnchorMin.x);
    } else {
        delta.y = size - parentSize.y * (m_AnchorMax.y - m_AnchorMin.y);
    }
    SetSizeDelta(delta);
}

void UIRect::RelayoutChildren(Vec2 oldSize, Vec2 oldPivot) {
    const Vec2 newSize = Size();
    // Ends the descent: a child with point anchors keeps its size, so nothing below it needs to
    // move.
    if (oldSize == newSize && oldPivot == m_Pivot) {
        return;
    }
    for (Transform* child : GetTransform().Children()) {
        if (UIRect* rect = child->Object().FindTyped<UIRect>()) {
            rect->FollowParent(oldSize, oldPivot, newSize, m_Pivot);
        }
    }
}

// The parent already holds its new shape, so the old anchored position comes from the passed
// values, not AnchoredPosition(). With both anchors at 1, a parent growing from 100 to 200 and its
// pivot at 0.5, the reference goes from 50 to 100 and a child at 40 moves to 90.
void UIRect::FollowParent(Vec2 oldParentSize, Vec2 oldParentPivot, Vec2 newParentSize, Vec2 newParentPivot) {
    const Vec2 anchored = GetTransform().LocalPosition().XY() - AnchorReferenceIn(oldParentSize, oldParentPivot);
    const Vec2 oldSize = SizeIn(oldParentSize);
    WriteLocalXY(AnchorReferenceIn(newParentSize, newParentPivot) + anchored);
    // Only the parent changed, so this rectangle's pivot serves as both old and new.
    RelayoutChildren(oldSize, m_Pivot);
}

} // namespace engine
