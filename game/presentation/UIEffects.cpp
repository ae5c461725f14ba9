// Star burst and ring animation tweens.
#include "game/presentation/UIEffects.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UITweens.h"

namespace KeloPuzzle {

// Restarts the small tween animations that decorate the panels from a known pose. Enabling the
// burst object puts each child that has both a rect and an image at the centre, then sends it
// outward while it scales, turns and fades. The ring plays on request, running a pop and a wobble
// on the same transform. Both kill the target's running tweens before they set the start pose, so
// that old tweens do not keep writing over it.
void UIStarBurst::OnEnable() {
    ++m_Plays;
    engine::Transform& t = Object().GetTransform();
    const int n = t.ChildCount();
    for (int i = 0; i < n; ++i) {
        engine::GameObject& star = t.GetChild(i)->Object();
        auto* rect = star.GetComponent<engine::UIRect>();
        auto* image = star.GetComponent<engine::UIImage>();
        // A skipped child still counts in n, so its place on the circle stays empty.
        if (!rect || !image) {
            continue;
        }
        engine::Tweens::KillTarget(&star.GetTransform());
        engine::Tweens::KillTarget(rect);
        engine::Tweens::KillTarget(image);
        // Evenly round the circle with alternating reach, so the burst looks full but not regular.
        const float angle = 6.2831853f * (float(i) + 0.5f * float(i % 2)) / float(n);
        const float reach = Radius * (i % 2 == 0 ? 1.0f : 0.7f);
        rect->SetAnchoredPosition({0.0f, 0.0f});
        star.GetTransform().SetLocalScale({0.3f, 0.3f, 0.3f});
        star.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
        image->SetAlpha(1.0f);
        engine::Tweens::AnchorPos(*rect, {std::cos(angle) * reach, std::sin(angle) * reach}, Duration)
            .SetEase(engine::Ease::OutCubic);
        engine::Tweens::Scale(*rect, i % 2 == 0 ? 1.0f : 0.7f, Duration * 0.4f).SetEase(engine::Ease::OutBack);
        engine::Tweens::Rotate(star.GetTransform(), {0.0f, 0.0f, i % 2 == 0 ? 180.0f : -140.0f}, Duration);
        // The fade waits for half the flight: at 0.85 s a star stays opaque for 0.425 s and fades
        // over the other 0.425 s.
        engine::Tweens::Fade(*image, 0.0f, Duration * 0.5f).SetDelay(Duration * 0.5f);
    }
}

void UIRingAnimation::Play() {
    ++m_Plays;
    engine::Transform& t = Object().GetTransform();
    engine::Tweens::KillTarget(&t, true);
    t.SetLocalScale({1.0f, 1.0f, 1.0f});
    t.SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    // Two yoyo loops go up to 1.18 and back in 0.32 s; the wobble below lasts 0.48 s in all, so it
    // ends last.
    engine::Tweens::Scale(t, 1.18f, 0.16f).SetLoops(2, engine::LoopType::Yoyo).SetEase(engine::Ease::OutQuad);
    engine::Tweens::NewSequence()
        .Append(engine::Tweens::Rotate(t, {0.0f, 0.0f, 9.0f}, 0.08f))
        .Append(engine::Tweens::Rotate(t, {0.0f, 0.0f, -18.0f}, 0.16f))
        .Append(engine::Tweens::Rotate(t, {0.0f, 0.0f, 14.0f}, 0.14f))
        .Append(engine::Tweens::Rotate(t, {0.0f, 0.0f, -5.0f}, 0.1f))
        .SetOwner(&Object());
}

bool UIRingAnimation::IsPlaying() const {
    return engine::Tweens::IsTweeningTarget(&Object().GetTransform());
}

} // namespace KeloPuzzle
