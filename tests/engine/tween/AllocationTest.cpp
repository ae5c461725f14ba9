// Steady-state tween passes allocate nothing: counted through the global allocation functions.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace {
std::atomic<bool> g_Counting{false};
std::atomic<long> g_Allocations{0};
} // namespace

// The replacements pair malloc with free themselves; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (g_Counting.load(std::memory_order_relaxed)) {
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace engine;
using tweentest::TweenFixture;

namespace {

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
    Tweens::DelayedCall(0.5f, [&ticks] { ++ticks; });
    TweenManager& manager = Tweens::Manager();
    TimeState& time = h.GetEngine().Time();
    auto frame = [&] {
        time.DeltaTime = time.UnscaledDeltaTime = 0.01f;
        time.Time += 0.01;
        time.UnscaledTime += 0.01;
        manager.Animate();
    };
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    const int ticksBefore = ticks;
    g_Allocations = 0;
    g_Counting = true;
    for (int i = 0; i < 100; ++i) {
        frame();
    }
    g_Counting = false;
    EXPECT_EQ(g_Allocations.load(), 0);
    EXPECT_GT(ticks, ticksBefore + 100) << "the tweens did run";
    EXPECT_EQ(manager.ActiveCount(), 25) << "both delayed calls ended";
}

} // namespace
