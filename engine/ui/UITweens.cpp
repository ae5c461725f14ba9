// UI tween kinds as value bindings on rectangles, images and graphics.
#include "engine/ui/UITweens.h"

#include <functional>
#include <memory>

#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"

namespace engine::Tweens {
namespace {

// Packs the getter, setter and end value into a ValueBinding and gives it to the tween manager
// with the component as target and its owner as the object. The setters hold a bare pointer to
// that component, so the tween must not outlive it; passing the owner ties the two together.
template <class T>
Tween Bound(Component& target, std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    return Manager().Create(std::make_unique<ValueBinding<T>>(std::move(get), std::move(set), end), duration,
                            &target.Object(), &target);
}

} // namespace

Tween AnchorPos(UIRect& rect, Vec2 to, float duration) {
    UIRect* r = &rect;
    // T has to be spelled out: it cannot be deduced through std::function from a lambda.
    return Bound<Vec2>(
        rect, [r] { return r->AnchoredPosition(); }, [r](Vec2 v) { r->SetAnchoredPosition(v); }, to, duration);
}

Tween AnchorPosX(UIRect& rect, float to, float duration) {
    UIRect* r = &rect;
    // Only x passes through the binding, so this tween holds no y to write back.
    return Bound<float>(
        rect, [r] { return r->AnchoredPosition().x; }, [r](float v) { r->SetAnchoredPositionX(v); }, to, duration);
}

Tween AnchorPosY(UIRect& rect, float to, float duration) {
    UIRect* r = &rect;
    return Bound<float>(
        rect, [r] { return r->AnchoredPosition().y; }, [r](float v) { r->SetAnchoredPositionY(v); }, to, duration);
}

Tween Scale(UIRect& rect, Vec3 to, float duration) {
    // The argument is a transform, so this picks the overload from Tweens.h instead of calling
    // itself.
    return Scale(rect.GetTransform(), to, duration);
}

Tween Scale(UIRect& rect, float uniform, float duration) {
    return Scale(rect.GetTransform(), uniform, duration);
}

Tween FillAmount(UIImage& image, float to, float duration) {
    UIImage* img = &image;
    // Nothing is clamped here: a linear tween from 0 to 1.5 looks full after two thirds of its
    // duration.
    return Bound<float>(
        image, [img] { return img->FillAmount; }, [img](float v) { img->FillAmount = v; }, to, duration);
}

Tween Fade(UIGraphic& graphic, float alpha, float duration) {
    UIGraphic* g = &graphic;
    return Bound<float>(
        graphic, [g] { return g->Tint.a; }, [g](float v) { g->Tint.a = v; }, alpha, duration);
}

Tween Tint(UIGraphic& graphic, Color to, float duration) {
    UIGraphic* g = &graphic;
    // This writes alpha too, so with a Fade running on the same graphic the later write wins.
    return Bound<Color>(
        graphic, [g] { return g->Tint; }, [g](Color v) { g->Tint = v; }, to, duration);
}

} // namespace engine::Tweens
