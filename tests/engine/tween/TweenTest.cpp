// Single tweens: timing to the frame, easing, delay, relative ends, loops, clocks, lifetime,
// shake, rotation, sprite kinds, callbacks that change the tween list, pause and stale handles.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "tests/engine/tween/TweenTestSupport.h"

using namespace engine;
using tweentest::Frame;
using tweentest::TweenFixture;

namespace {

// Checks single tweens from creation to their end: the frame on which they complete, the values
// they write on the way, and what loops, delays, clocks, pausing and lost objects change. Most
// tests make a tween, step the harness by a fixed time, and compare the transform or sprite with a
// value worked out by hand. Some reuse one transform for several cases, so a tween has to be
// finished or killed before the next case begins. The last tests cover curves as eases and handles
// that outlive their tween.
float X(const Transform& t) {
    return t.Position().x;
}

TEST(TweenTimingTest, ReachesTheEndOnTheFrameItsTimeRunsOut) {
    struct Case {
        float duration;
        float dt;
        int frames; ///< frames after the one whose clock the tween was made at
        bool inUpdate;
    };
    // The frame count is the duration divided by dt, rounded up: 0.25 s at 0.1 s takes 3 frames
    // and 0.3 s at 0.25 s takes 2. A zero-length tween made in Update ends in that same frame;
    // made between frames, it ends in the next one.
    const Case cases[] = {
        {1.0f, 0.1f, 10, false}, {1.0f, 0.1f, 10, true}, {0.5f, 1.0f / 60.0f, 30, true}, {0.5f, 0.02f, 25, true},
        {0.25f, 0.1f, 3, true},  {0.0f, 0.1f, 0, true},  {0.0f, 0.1f, 1, false},         {0.3f, 0.25f, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "d=" << c.duration << " dt=" << c.dt << " inUpdate=" << c.inUpdate);
        engine::testing::EngineHarness h;
        GameObject* obj = h.ActiveScene().CreateObject("obj");
        int64_t madeAt = -1;
        int64_t doneAt = -1;
        float valueAtDone = -1.0f;
        // The lambda holds references to the locals above and may run later, inside Step, so they
        // have to outlive the stepping loop.
        auto make = [&] {
            // Between frames the clock is the one of the frame that just ended.
            madeAt = c.inUpdate ? Frame() : Frame() - 1;
            Tweens::MoveX(obj->GetTransform(), 10.0f, c.duration).SetEase(Ease::Linear).OnComplete([&] {
                doneAt = Frame();
                valueAtDone = obj->GetTransform().Position().x;
            });
        };
        if (c.inUpdate) {
            obj->AddComponent<tweentest::Host>()->Once = make;
        } else {
            make();
        }
        float before = -1.0f;
        // The limit of 40 steps lets a tween that never completes fail the checks below instead of
        // hanging the test.
        for (int i = 0; i < 40 && doneAt < 0; ++i) {
            // Read ahead of each step, so after the loop it holds the position from just before
            // the completing frame.
            before = obj->GetTransform().Position().x;
            h.Step(1, c.dt);
        }
        EXPECT_EQ(doneAt - madeAt, c.frames);
        EXPECT_EQ(valueAtDone, 10.0f) << "the end value is written before the completion runs";
        if (c.frames > 1) {
            EXPECT_LT(before, 10.0f) << "not there a frame early";
        }
    }
}

TEST_F(TweenFixture, ValueAtHalfTimeFollowsTheEase) {
    struct Case {
        bool setEase;
        Ease ease;
        float expected;
    };
    // In the second case the ease field is ignored and the default applies: OutQuad at 0.5 is 1 -
    // 0.5^2 = 0.75, so x is 7.5. OutBack expects about 10.88, past the end value, so an overshoot
    // must not be clamped.
    const Case cases[] = {{true, Ease::Linear, 5.0f},
                          {false, Ease::Linear, 7.5f},
                          {true, Ease::InQuad, 2.5f},
                          {true, Ease::OutBack, 10.0f * Evaluate(Ease::OutBack, 0.5f)}};
    for (const Case& c : cases) {
        tr.SetPosition({0, 0, 0});
        Tween t = Tweens::MoveX(tr, 10.0f, 1.0f);
        if (c.setEase) {
            t.SetEase(c.ease);
        }
        h.Step(2, 0.25f);
        EXPECT_NEAR(X(tr), c.expected, 1e-5f) << EaseName(c.ease) << (c.setEase ? "" : " (default)");
        // The tween is only half done and would go on writing x during the next case.
        t.Kill();
    }
}

TEST_F(TweenFixture, DelayReadsTheStartWhenItEndsAndRelativeEndsAddToIt) {
    Tween absolute = Tweens::MoveX(tr, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    h.Step(1, 0.25f);
    EXPECT_EQ(X(tr), 0.0f) << "nothing written during the delay";
    // Moved while the delay still runs, so the tween has to start from 4. Halfway from 4 to 10 is
    // 7.
    tr.SetPosition({4, 0, 0});
    h.Step(3, 0.25f); // 0.5 s into the tween itself
    EXPECT_NEAR(X(tr), 7.0f, 1e-5f);
    h.Step(2, 0.25f);
    EXPECT_EQ(X(tr), 10.0f);
    EXPECT_FALSE(absolute.IsActive());

    // Relative ends are added to the value at the start: x goes from 10 to 10 - 3 = 7, and the
    // scale gains 1 on x and y while z stays the same.
    Tweens::MoveX(tr, -3.0f, 0.5f).SetRelative();
    Tweens::Scale(tr, Vec3(1, 1, 0), 0.5f).SetRelative();
    h.Step(2, 0.25f);
    EXPECT_EQ(X(tr), 7.0f);
    EXPECT_EQ(tr.LocalScale(), Vec3(2, 2, 1));
}

TEST_F(TweenFixture, LoopsRestartYoyoAndEndless) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<float> samples; ///< x after each 0.25 s step of a 1 s tween from 0 to 8
        int completesAfter;         ///< steps; 0 = never
    };
    // At a cycle boundary Restart already shows the start of the next cycle, so step 4 reads 0,
    // and only the last cycle stays at 8. Yoyo shows the 8 at its turn. A loop count of 0 plays
    // one cycle, like a plain tween.
    const Case cases[] = {
        {LoopType::Restart, 2, {2, 4, 6, 0, 2, 4, 6, 8}, 8},
        {LoopType::Yoyo, 2, {2, 4, 6, 8, 6, 4, 2, 0}, 8},
        {LoopType::Yoyo, 3, {2, 4, 6, 8, 6, 4, 2, 0, 2, 4, 6, 8}, 12},
        {LoopType::Restart, 0, {2, 4, 6, 8}, 4},
        {LoopType::Restart, -1, {2, 4, 6, 0, 2, 4, 6, 0, 2}, 0},
        {LoopType::Yoyo, -1, {2, 4, 6, 8, 6, 4, 2, 0, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "loops=" << c.loops << " yoyo=" << (c.type == LoopType::Yoyo));
        tr.SetPosition({0, 0, 0});
        int completed = 0;
        Tween t = Tweens::MoveX(tr, 8.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
            ++completed;
        });
        for (size_t i = 0; i < c.samples.size(); ++i) {
            h.Step(1, 0.25f);
            EXPECT_NEAR(X(tr), c.samples[i], 1e-5f) << "step " << i + 1;
            // Checked after each step, so a completion that comes early, late or twice fails at
            // the step where it happens.
            EXPECT_EQ(completed, c.completesAfter == int(i) + 1 ? 1 : 0) << "step " << i + 1;
        }
        if (c.completesAfter == 0) {
            // Another 100 s, many cycles on, to show that an endless tween does not run out.
            h.Step(400, 0.25f);
            EXPECT_TRUE(t.IsPlaying()) << "endless keeps going";
            EXPECT_EQ(completed, 0);
            t.Kill();
        }
        EXPECT_EQ(tweens.ActiveCount(), 0);
    }
}

TEST_F(TweenFixture, DelayedCallsRunOnGameOrRealTime) {
    // At half speed a 0.1 s step moves game time by 0.05 s, so 1 s of game time takes 20 frames
    // and 1 s of real time takes 10. Frames are numbered from 0, which makes them frames 19 and 9.
    Time::SetTimeScale(0.5f);
    int gameAt = -1;
    int realAt = -1;
    Tweens::DelayedCall(1.0f, [&] { gameAt = int(Frame()); });
    Tweens::DelayedCall(
        1.0f, [&] { realAt = int(Frame()); }, true);
    Tween realMove = Tweens::MoveX(tr, 10.0f, 1.0f).SetEase(Ease::Linear).SetRealTime();
    h.Step(5, 0.1f);
    EXPECT_NEAR(X(tr), 5.0f, 1e-4f) << "real-time tweens ignore the time scale";
    h.Step(25, 0.1f);
    EXPECT_EQ(realAt, 9) << "1 s of real time: the tenth frame";
    EXPECT_EQ(gameAt, 19) << "1 s of game time at half speed: the twentieth frame";
    EXPECT_FALSE(realMove.IsActive());

    // A stopped clock holds game-time tweens; real-time ones go on.
    Time::SetTimeScale(0.0f);
    bool gameRan = false;
    bool realRan = false;
    Tweens::DelayedCall(0.1f, [&] { gameRan = true; });
    Tweens::DelayedCall(
        0.1f, [&] { realRan = true; }, true);
    h.Step(10, 0.1f);
    EXPECT_FALSE(gameRan);
    EXPECT_TRUE(realRan);
}

TEST_F(TweenFixture, ATweenWhoseObjectWentStopsWithoutWritesOrCallbacks) {
    // Destroyed removes the object. Recycled keeps it in memory but makes it count as a new one,
    // so a tween cannot rely on the object still being there.
    enum class Loss { Destroyed, Recycled };
    enum class Kind { Move, Fade, Value, DelayedCall };
    for (Loss loss : {Loss::Destroyed, Loss::Recycled}) {
        for (Kind kind : {Kind::Move, Kind::Fade, Kind::Value, Kind::DelayedCall}) {
            SCOPED_TRACE(::testing::Message() << "loss " << int(loss) << " kind " << int(kind));
            GameObject* victim = h.ActiveScene().CreateObject("victim");
            auto* sprite = victim->AddComponent<SpriteRenderer>();
            float value = 0.0f;
            int calls = 0;
            Tween t;
            switch (kind) {
            case Kind::Move:
                t = Tweens::MoveX(victim->GetTransform(), 10.0f, 1.0f);
                break;
            case Kind::Fade:
                t = Tweens::Fade(*sprite, 0.0f, 1.0f);
                break;
            case Kind::Value:
                t = Tweens::To(
                    victim, [&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f);
                break;
            case Kind::DelayedCall:
                // A delayed call animates nothing, so the owner set here is what ties it to the
                // victim's life.
                t = Tweens::DelayedCall(1.0f, [&] { ++calls; }).SetOwner(victim);
                break;
            }
            // Losing the object is neither a completion nor a kill: both callbacks add to calls,
            // and it has to stay 0.
            t.OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
            h.Step(2, 0.25f);
            const float xThen = victim->GetTransform().Position().x;
            const float alphaThen = sprite->Tint.a;
            const float valueThen = value;
            int updates = 0;
            // Attached after two normal steps, so it counts just the updates that come after the
            // loss.
            t.OnUpdate([&] { ++updates; });
            if (loss == Loss::Destroyed) {
                h.ActiveScene().Destroy(victim);
            } else {
                victim->BumpIncarnation(); // what the pool does on recycling
            }
            // The handle must report the loss at once, before the next pass has removed the tween.
            EXPECT_FALSE(t.IsActive());
            h.Step(1, 0.25f);
            EXPECT_EQ(updates, 0);
            EXPECT_EQ(tweens.ActiveCount(), 0);
            if (loss == Loss::Recycled) {
                // The object lives on; the tween must not touch it any more.
                h.Step(4, 0.25f);
                EXPECT_EQ(victim->GetTransform().Position().x, xThen);
                EXPECT_EQ(sprite->Tint.a, alphaThen);
                EXPECT_EQ(value, valueThen);
                h.ActiveScene().Destroy(victim);
            }
            // Together with the steps before, this goes past the 1 s duration, so a completion or
            // delayed call that was still pending would have shown up.
            h.Step(4, 0.25f);
            EXPECT_EQ(calls, 0);
        }
    }
}

TEST_F(TweenFixture, ShakeStaysWithinItsStrengthAndEndsWhereItStarted) {
    const Vec3 home{1.0f, 2.0f, 0.0f};
    tr.SetLocalPosition(home);
    bool done = false;
    Tweens::ShakePosition(tr, 0.5f, 0.3f, 20, 90.0f, false, true).OnComplete([&] { done = true; });
    float farthest = 0.0f;
    for (int i = 0; i < 100 && !done; ++i) {
        h.Step(1, 1.0f / 60.0f);
        const float off = (tr.LocalPosition() - home).Length();
        // The margin allows for rounding. The limit applies to the whole offset's length, not to
        // each axis on its own.
        EXPECT_LE(off, 0.3f + 1e-4f);
        farthest = std::max(farthest, off);
    }
    ASSERT_TRUE(done);
    EXPECT_GT(farthest, 0.05f) << "it did shake";
    // An exact comparison: the end must put back the start value itself, not a small offset left
    // over from the last shake.
    EXPECT_EQ(tr.LocalPosition(), home);

    // An endless shake stopped with completion is back home at once.
    Tweens::ShakePosition(tr, 0.15f, Vec3(0.05f, 0.05f, 0.0f), 30, 45.0f).SetLoops(-1);
    // 7/60 s is about 0.117 s, inside the first 0.15 s cycle, so the shake is away from home when
    // it is stopped.
    h.Step(7, 1.0f / 60.0f);
    EXPECT_NE(tr.LocalPosition(), home);
    EXPECT_EQ(Tweens::KillTarget(&tr, true), 1);
    EXPECT_EQ(tr.LocalPosition(), home);
}

TEST_F(TweenFixture, RotateTurnsOnTopOfTheStartRotation) {
    tr.SetLocalEulerAngles({0, 0, 30});
    // A full turn ends in the rotation it began with, so blending between the two end rotations
    // would show no movement. The angle itself has to be animated: a quarter of the way is 30 - 90
    // = -60, which reads as 300.
    Tweens::Rotate(tr, {0, 0, -360}, 1.0f).SetEase(Ease::Linear);
    h.Step(1, 0.25f);
    EXPECT_NEAR(tr.LocalEulerAngles().z, 300.0f, 1e-2f); // 30 - 90
    h.Step(1, 0.25f);
    EXPECT_NEAR(tr.LocalEulerAngles().z, 210.0f, 1e-2f); // 30 - 180
    h.Step(2, 0.25f);
    EXPECT_NEAR(tr.LocalEulerAngles().z, 30.0f, 1e-2f);
}

TEST_F(TweenFixture, SpriteFadesAndTints) {
    auto* sprite = obj->AddComponent<SpriteRenderer>();
    sprite->Tint = Color(0.2f, 0.4f, 0.6f, 1.0f);
    Tweens::Fade(*sprite, 0.0f, 1.0f).SetEase(Ease::Linear);
    h.Step(2, 0.25f);
    EXPECT_NEAR(sprite->Tint.a, 0.5f, 1e-5f);
    EXPECT_EQ(sprite->Tint.r, 0.2f) << "a fade leaves the colour alone";
    h.Step(2, 0.25f);
    EXPECT_EQ(sprite->Tint.a, 0.0f);

    // Unlike a fade, a tint drives all four channels, so alpha also rises, from the 0 left by the
    // fade to 0.5.
    Tweens::Tint(*sprite, Color(1.0f, 0.0f, 0.0f, 0.5f), 0.5f);
    h.Step(2, 0.25f);
    EXPECT_EQ(sprite->Tint, Color(1.0f, 0.0f, 0.0f, 0.5f));
}

TEST_F(TweenFixture, CallbacksMayKillAndCreateTweensDuringThePass) {
    std::vector<std::string> log;
    // Declared before the first callback because that lambda captures it by reference. It is
    // assigned below, before any step can run the callback.
    Tween b;
    Tweens::DelayedCall(0.5f, [&] {
        log.push_back("a");
        b.Kill();
        // Made in the middle of the pass with no delay, it goes behind the tweens already there,
        // so "d" comes after "c".
        Tweens::DelayedCall(0.0f, [&] { log.push_back("d"); });
    });
    b = Tweens::DelayedCall(0.5f, [&] { log.push_back("b"); }).OnKill([&] { log.push_back("b killed"); });
    Tweens::DelayedCall(0.5f, [&] { log.push_back("c"); });
    Tween self;
    // The tween kills itself in its first update, at 0.25 s. The pass has to cope with that, and
    // "self" must never be logged.
    self = Tweens::MoveX(tr, 1.0f, 1.0f).OnUpdate([&] { self.Kill(); }).OnComplete([&] { log.push_back("self"); });
    h.Step(2, 0.25f);
    // In creation order, in one pass; the one made by a callback runs in the same pass.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b killed", "c", "d"}));
    EXPECT_FALSE(self.IsActive());
    h.Step(4, 0.25f);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(TweenFixture, PausedTweensHoldAndDoNotKeepTheEngineBusy) {
    EXPECT_FALSE(h.GetEngine().IsBusy());
    Tween t = Tweens::MoveX(tr, 10.0f, 1.0f).SetEase(Ease::Linear);
    // A new tween makes the engine busy at once, before any pass has run.
    EXPECT_TRUE(h.GetEngine().IsBusy());
    h.Step(1, 0.25f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(h.GetEngine().IsBusy());
    // These 0.75 s must not count: x stays at 2.5, and one step after Play it is at 5, not at the
    // end.
    h.Step(3, 0.25f);
    EXPECT_NEAR(X(tr), 2.5f, 1e-5f);
    t.Play();
    h.Step(1, 0.25f);
    EXPECT_NEAR(X(tr), 5.0f, 1e-5f);
    h.Step(2, 0.25f);
    EXPECT_FALSE(h.GetEngine().IsBusy());
}

TEST_F(TweenFixture, ACurveEasesEveryCycle) {
    // Out to the end and home again each cycle, like a hint's slide.
    const AnimationCurve slide({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
    Tween t = Tweens::MoveX(tr, 8.0f, 1.0f).SetEase(slide).SetLoops(-1, LoopType::Restart);
    h.Step(2, 0.25f);
    EXPECT_NEAR(X(tr), 8.0f, 1e-5f);
    // At 0.75 s the curve is halfway down from 1 to 0, so x is 4. Three more steps reach 1.5 s,
    // the peak of the second cycle.
    h.Step(1, 0.25f);
    EXPECT_NEAR(X(tr), 4.0f, 1e-5f);
    h.Step(3, 0.25f);
    EXPECT_NEAR(X(tr), 8.0f, 1e-5f) << "second cycle";
    // Completing shows the curve's value at time 1, which is 0 here, so x ends at its start and
    // not at the target 8.
    t.Kill(true);
    EXPECT_EQ(X(tr), 0.0f) << "the curve's end value";
}

TEST(TweenHandleTest, StaleHandlesReachNoLaterTween) {
    Tween old;
    {
        engine::testing::EngineHarness h;
        GameObject* obj = h.ActiveScene().CreateObject("obj");
        old = Tweens::MoveX(obj->GetTransform(), 1.0f, 0.1f);
        h.Step(2, 0.1f);
        EXPECT_FALSE(old.IsActive());
        // It takes over the finished tween's slot, so the slot number alone cannot tell the two
        // apart. The old handle's calls below must have no effect on it.
        Tween reuse = Tweens::MoveX(obj->GetTransform(), 2.0f, 1.0f);
        EXPECT_EQ(reuse.Ref().Slot, old.Ref().Slot) << "the slot is reused";
        old.Kill();
        old.SetLoops(3);
        EXPECT_TRUE(reuse.IsActive());
    }
    engine::testing::EngineHarness h2;
    GameObject* obj = h2.ActiveScene().CreateObject("obj");
    Tween fresh = Tweens::MoveX(obj->GetTransform(), 1.0f, 1.0f);
    // The first harness and its tweens are gone by now. The handle left over from it must not
    // reach a tween of the new one either.
    old.Kill();
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(Tween().IsActive());
}

} // namespace
