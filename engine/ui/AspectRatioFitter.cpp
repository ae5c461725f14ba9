// Aspect fitting of a rectangle against its own other side or its parent.
#include "engine/ui/AspectRatioFitter.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

namespace engine {

void AspectRatioFitter::UpdateRect() {
    // Code may call this while the scene wakes, before the canvas did: bring the canvas up to date
    // with the screen and camera first, so sizes and world positions read afterwards are right.
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        if (Canvas* canvas = t->Object().FindTyped<Canvas>(); canvas && canvas->IsRoot()) {
            canvas->Refresh();
            break;
        }
    }
    Fit();
}

void AspectRatioFitter::OnAttached() {
    Object().RegisterTyped(this);
    Object().MarkDrivesLayout();
}

void AspectRatioFitter::Fit() {
    UIRect* rect = Object().FindTyped<UIRect>();
    if (!rect || Mode == AspectMode::None || !std::isfinite(AspectRatio) || !(AspectRatio > 0.0f)) {
        return;
    }
    switch (Mode) {
    case AspectMode::None:
        return;
    case AspectMode::WidthControlsHeight:
        rect->SetSizeWithCurrentAnchors(RectAxis::Vertical, rect->Size().x / AspectRatio);
        return;
    case AspectMode::HeightControlsWidth:
        rect->SetSizeWithCurrentAnchors(RectAxis::Horizontal, rect->Size().y * AspectRatio);
        return;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        rect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        rect->SetAnchoredPosition({0.0f, 0.0f});
        const UIRect* parent = rect->ParentRect();
        const Vec2 parentSize = parent ? parent->Size() : Vec2{};
        // With anchors at the parent's corners the size delta is what is added to the parent's size.
        Vec2 delta{0.0f, 0.0f};
        const bool parentWider = parentSize.y * AspectRatio < parentSize.x;
        if (parentWider == (Mode == AspectMode::FitInParent)) {
            delta.x = parentSize.y * AspectRatio - parentSize.x;
        } else {
            delta.y = parentSize.x / AspectRatio - parentSize.y;
        }
        rect->SetSizeDelta(delta);
        return;
    }
    }
}

} // namespace engine
