// UI rectangles: anchors in the parent rectangle, pivot, anchored position and size delta.
// The object's transform holds the position (so UI world positions are always current); the size
// follows from the anchors and the parent's size. A change of size moves the children along.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Canvas;
class Transform;

enum class RectAxis { Horizontal = 0, Vertical = 1 };

class UIRect : public ComponentOf<UIRect> {
public:
    /// Anchors: corners of the anchor box as fractions of the parent rectangle, (0, 0) lower-left.
    Vec2 AnchorMin() const { return m_AnchorMin; }
    Vec2 AnchorMax() const { return m_AnchorMax; }
    /// Fraction of the rectangle its position refers to, (0, 0) lower-left, (0.5, 0.5) the centre.
    Vec2 Pivot() const { return m_Pivot; }
    /// Size minus the anchor box's size (the plain size when both anchors are one point).
    Vec2 SizeDelta() const { return m_SizeDelta; }

    // Setters keep the anchored position and move the children with the new size. Values that
    // are not finite are ignored.
    void SetAnchorMin(Vec2 anchor);
    void SetAnchorMax(Vec2 anchor);
    void SetAnchors(Vec2 anchorMin, Vec2 anchorMax);
    void SetPivot(Vec2 pivot);
    void SetSizeDelta(Vec2 sizeDelta);
    /// Makes the rectangle `size` long on `axis` with the anchors it has.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    /// The pivot's place relative to the anchor point the pivot picks in the anchor box.
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    void SetAnchoredPositionX(float x);
    void SetAnchoredPositionY(float y);

    /// Width and height in the parent's units (canvas units), before this object's own scale.
    /// A root canvas's rectangle is the canvas size.
    Vec2 Size() const;
    /// The rectangle in the object's local space: lower-left corner at -pivot * size.
    Rect LocalRect() const;
    /// World corners through the transforms: lower-left, lower-right, upper-right, upper-left.
    void GetWorldCorners(Vec3 (&corners)[4]) const;

    /// The rectangle of the parent object, or nullptr (a root, or a parent that is not UI).
    UIRect* ParentRect() const;
    /// The screen-space canvas on this object that sets this rectangle's size, or nullptr.
    Canvas* DrivingCanvas() const;

    /// Moves the children after this rectangle was `oldSize` large with pivot `oldPivot`, so
    /// they keep their anchored positions. The setters and the canvas call it.
    void RelayoutChildren(Vec2 oldSize, Vec2 oldPivot);

protected:
    void OnAttached() override;

private:
    Vec2 SizeIn(Vec2 parentSize) const;
    Vec2 AnchorReferenceIn(Vec2 parentSize, Vec2 parentPivot) const;
    Vec2 AnchorReference() const;
    void WriteLocalXY(Vec2 xy);
    void FollowParent(Vec2 oldParentSize, Vec2 oldParentPivot, Vec2 newParentSize, Vec2 newParentPivot);
    template <class F> void Reshape(F&& change);

    Vec2 m_AnchorMin{0.5f, 0.5f};
    Vec2 m_AnchorMax{0.5f, 0.5f};
    Vec2 m_Pivot{0.5f, 0.5f};
    Vec2 m_SizeDelta{100.0f, 100.0f};
    // The parent's rectangle, checked against the parent's id before use (ids are never reused).
    mutable const Transform* m_CachedParent = nullptr;
    mutable int m_CachedParentId = 0;
    mutable UIRect* m_CachedParentRect = nullptr;
};

} // namespace engine
