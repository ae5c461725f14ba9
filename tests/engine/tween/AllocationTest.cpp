// Steady-state tween passes allocate nothing: counted through the global allocation functions.
#include <optional>

#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "tests/engine/tween/TweenTestSupport.h"
#include "tests/support/engine/AllocationCounter.h"

using namespace engine;
using tweentest::TweenFixture;

namespace {

// Checks that steady tween playback makes no heap allocation. A mix of endless tweens and one
// looping sequence is built first, ten frames are played by hand as warm-up, and a hundred more
// run under an allocation counter. Calling the manager's pass directly keeps the rest of the
// engine frame out of the count.
TEST_F(TweenFixture, RunningTweensAllocateNothingPerFrame) {
    auto* sprite = obj->AddComponent<SpriteRenderer>();
    GameObject* board = h.ActiveScene().CreateObject("board");
    int ticks = 0;
    float value = 0.0f;
    for (int i = 0; i < 20; ++i) {
        Tweens::MoveX(tr, 5.0f, 0.5f + 0.1f * float(i)).SetLoops(-1, LoopType::Yoyo).OnUpdate([&ticks] { ++ticks; });
    }
    Tweens::Fade(*sprite, 0.0f, 0.3f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutElastic);
    Tweens::ShakePosition(board->GetTransform(), 0.15f, 0.05f, 30, 45.0f).SetLoops(-1);
    Tweens::To(
        obj, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.2f)
        .SetLoops(-1)
        .SetRealTime();
    Tweens::Rotate(tr, {0, 0, 90}, 0.4f).SetLoops(-1);
    Tweens::NewSequence()
        .Append(Tweens::Scale(tr, 2.0f, 0.2f).SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1)))
        .AppendCallback([&ticks] { ++ticks; })
        .Append(Tweens::Scale(tr, 1.0f, 0.2f))
        .SetLoops(-1);
    // One short tween finishes during warm-up and one while counting: retiring reuses storage.
    Tweens::DelayedCall(0.05f, [&ticks] { ++ticks; });
    // Warm-up covers 0.1 s and counting the next 1 s, so this call ends inside the counted frames.
    Tweens::DelayedCall(0.5f, [&ticks] { ++ticks; });
    TweenManager& manager = Tweens::Manager();
    TimeState& time = h.GetEngine().Time();
    auto frame = [&] {
        // Both deltas are set because the real-time value tween does not run on the scaled clock.
        time.DeltaTime = time.UnscaledDeltaTime = 0.01f;
        time.Time += 0.01;
        time.UnscaledTime += 0.01;
        manager.Animate();
    };
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    const int ticksBefore = ticks;
    std::optional<engine::testing::AllocationScope> counting;
    counting.emplace();
    for (int i = 0; i < 100; ++i) {
        frame();
    }
    // The count is read and the scope closed before the expectations, which may allocate
    // themselves.
    long allocations = counting->Count();
    counting.reset();
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(ticks, ticksBefore + 100) << "the tweens did run";
    // 20 moves, the fade, the shake, the value tween, the rotation and the sequence make 25; the
    // two scales nested in the sequence are not counted.
    EXPECT_EQ(manager.ActiveCount(), 25) << "both delayed calls ended";
}

} // namespace
