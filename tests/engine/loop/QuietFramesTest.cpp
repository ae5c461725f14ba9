// Frames passed without running: a run that passes the quiet frames sees every routine wake-up,
// tween callback and delayed call on the frame, clock and values stepping gives, and nothing is
// passed while something works every frame.
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "tests/support/engine/EngineHarness.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

/// What a moment looked like: its name, the frame, both clocks and the mover's place, as bits.
std::vector<std::string> g_Moments;

std::string Bits(double v) {
    return std::to_string(std::bit_cast<uint64_t>(v));
}
std::string Bits(float v) {
    return std::to_string(std::bit_cast<uint32_t>(v));
}

Transform* g_Mover = nullptr;

void Note(const std::string& what) {
    const TimeState& t = Engine::Get().Time();
    const Vec3 p = g_Mover->LocalPosition();
    const Vec3 s = g_Mover->LocalScale();
    g_Moments.push_back(what + " frame " + std::to_string(t.FrameCount) + " time " + Bits(t.Time) + " real " +
                        Bits(t.UnscaledTime) + " fixed " + Bits(t.FixedTime) + "/" + std::to_string(t.FixedSteps) +
                        " at " + Bits(p.x) + "," + Bits(p.y) + " scale " + Bits(s.x));
}

/// Routines waiting on both clocks, and an Update that reads the mover when a moment asked it to:
/// it says so, else its frame would be passed.
class Script : public ComponentOf<Script, Behaviour> {
public:
    bool ReadNextUpdate = false;
    void Start() override {
        StartRoutine(Waits());
        StartRoutine(RealWaits());
    }
    void QuietUntil(QuietHorizon& horizon) const override {
        if (ReadNextUpdate) {
            horizon.Block();
        }
    }
    void Update() override {
        if (ReadNextUpdate) {
            ReadNextUpdate = false;
            Note("update after a moment");
        }
    }

private:
    Routine Waits() {
        co_await Seconds{0.37f};
        Note("routine 0.37");
        ReadNextUpdate = true;
        co_await Seconds{1.3f};
        Note("routine 1.67");
    }
    Routine RealWaits() {
        co_await RealSeconds{0.9f};
        Note("real 0.9");
        // A tween begun at a moment starts from where the others stand then.
        Tweens::MoveLocalY(*g_Mover, 4.0f, 0.6f).SetEase(Ease::InOutSine).OnComplete([] { Note("late move done"); });
    }
};

/// The same little world, stepped through `frames` frames either one by one or passing quiet ones.
std::vector<std::string> Play(bool pass, int frames, int64_t* passed) {
    g_Moments.clear();
    engine::testing::EngineHarness h;
    Engine& e = h.GetEngine();
    e.SetRenderingEnabled(false);
    auto scene = std::make_unique<Scene>("Quiet");
    GameObject* mover = scene->CreateObject("mover");
    g_Mover = &mover->GetTransform();
    mover->AddComponent<Script>();
    e.SetActiveScene(std::move(scene));
    e.Time().TimeScale = 0.75f; // game and real clocks apart

    Tweens::MoveLocalX(*g_Mover, 3.0f, 0.8f).OnComplete([] { Note("move done"); });
    Tweens::NewSequence()
        .Append(Tweens::Scale(*g_Mover, 2.0f, 0.3f))
        .AppendCallback([] { Note("sequence callback"); })
        .InsertCallback(0.13f, [] { Note("sequence at 0.13"); })
        .AppendInterval(0.2f)
        .Append(Tweens::Scale(*g_Mover, 0.5f, 0.25f))
        .SetLoops(3, LoopType::Yoyo)
        .OnComplete([] { Note("sequence done"); });
    Tweens::DelayedCall(1.1f, [] { Note("delayed 1.1"); });
    Tweens::DelayedCall(
        0.45f, [] { Note("real delayed 0.45"); }, true);
    // An endless decorative loop is no moment: frames pass it by and it lands where stepping puts it.
    Tweens::MoveLocalZ(*g_Mover, 1.0f, 0.7f).SetLoops(-1, LoopType::Yoyo).SetAmbient();

    *passed = 0;
    int run = 0;
    while (run + *passed < frames) {
        if (pass) {
            *passed += e.PassQuietFrames(kDt, frames - run - *passed - 1);
        }
        e.Step(kDt);
        ++run;
    }
    Note("end");
    return g_Moments;
}

} // namespace

TEST(QuietFrames, PassedFramesLandOnTheFramesClocksAndValuesSteppingGives) {
    // Ends on a frame amid the late move and the loop: the values there are compared too.
    for (int frames : {150, 211}) {
        SCOPED_TRACE(frames);
        int64_t none = 0, passed = 0;
        const std::vector<std::string> stepped = Play(false, frames, &none);
        const std::vector<std::string> jumped = Play(true, frames, &passed);
        EXPECT_EQ(jumped, stepped);
        EXPECT_GE(stepped.size(), 10u);
        // Most frames have nothing in them but time passing.
        EXPECT_GT(passed, frames / 2);
    }
}

namespace {

/// A behaviour whose per-frame work counts time.
class Counter : public ComponentOf<Counter, Behaviour> {
public:
    void QuietUntil(QuietHorizon& horizon) const override { horizon.Block(); }
};

Routine EveryFrame() {
    for (;;) {
        co_await NextFrame{};
    }
}

} // namespace

TEST(QuietFrames, NothingPassesWhileSomethingWorksEveryFrame) {
    struct Case {
        const char* name;
        std::function<void(engine::testing::EngineHarness&, GameObject&)> set;
    };
    const std::vector<Case> cases = {
        {"the engine renders", [](auto& h, GameObject&) { h.GetEngine().SetRenderingEnabled(true); }},
        {"stepping is asked for", [](auto& h, GameObject&) { h.GetEngine().SetFramesPass(false); }},
        {"the pointer is held",
         [](auto&, GameObject&) {
             Input::FeedPointerDown(0, {1.0f, 1.0f});
         }},
        {"a routine waits for the next frame",
         [](auto& h, GameObject&) { h.GetEngine().Routines().Start(EveryFrame(), nullptr); }},
        {"a behaviour counts time", [](auto&, GameObject& o) { o.AddComponent<Counter>(); }},
        {"a tween calls back on every advance",
         [](auto&, GameObject& o) { Tweens::MoveLocalX(o.GetTransform(), 5.0f, 2.0f).OnUpdate([] {}); }},
        {"a one-shot effect plays where a picture may show it",
         [](auto&, GameObject& o) {
             auto* fx = o.AddComponent<ParticleSystem>();
             fx->Main.Duration = 2.0f;
             fx->Play();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::EngineHarness h;
        h.GetEngine().SetRenderingEnabled(false);
        GameObject* object = h.ActiveScene().CreateObject("thing");
        // A long tween alone would let frames pass: the case is what stops them.
        Tweens::MoveLocalY(object->GetTransform(), 9.0f, 5.0f);
        h.Step(2);
        ASSERT_GT(h.GetEngine().PassQuietFrames(kDt, 10), 0) << "nothing should block before the case";
        c.set(h, *object);
        h.Step(1); // past a press's own frame and a new behaviour's start
        EXPECT_EQ(h.GetEngine().PassQuietFrames(kDt, 10), 0);
    }
}

namespace {

/// Plays the frames of a hold: counts them, and says no when told to.
class HoldFollower : public HeldPointerFollower {
public:
    bool Agree = true;
    int64_t Played = 0;
    float Delta = 0.0f;
    void QuietWhileHeld(QuietHorizon& horizon) const override {
        if (!Agree) {
            horizon.Block();
        }
    }
    void PassHeldFrames(int64_t frames, float delta) override {
        Played += frames;
        Delta = delta;
        // What a frame of the hold sees: the button held, its press over.
        EXPECT_TRUE(Input::GetMouseButton(0));
        EXPECT_FALSE(Input::GetMouseButtonDown(0));
    }
};

} // namespace

TEST(QuietFrames, APointerHeldStillPassesFramesOnlyForAFollowerThatPlaysThem) {
    engine::testing::EngineHarness h;
    Engine& e = h.GetEngine();
    e.SetRenderingEnabled(false);
    GameObject* object = h.ActiveScene().CreateObject("thing");
    Tweens::MoveLocalY(object->GetTransform(), 9.0f, 5.0f);
    HoldFollower follower;
    e.SetHeldPointerFollower(&follower);
    Input::FeedPointerDown(0, {1.0f, 1.0f});
    EXPECT_EQ(e.PassQuietFrames(kDt, 10), 0) << "the press runs";
    h.Step(1);

    const int64_t frame = e.Time().FrameCount;
    EXPECT_EQ(e.PassQuietFrames(kDt, 10), 10);
    EXPECT_EQ(follower.Played, 10);
    EXPECT_EQ(follower.Delta, kDt);
    EXPECT_EQ(e.Time().FrameCount, frame + 10);

    struct Case {
        const char* name;
        std::function<void()> set, undo;
    };
    const std::vector<Case> cases = {
        {"the pointer moves",
         [] {
             Input::FeedPointerMove({2.0f, 1.0f});
         },
         [&h] { h.Step(1); }},
        {"the follower says no", [&follower] { follower.Agree = false; }, [&follower] { follower.Agree = true; }},
        {"a key is held too", [] { Input::FeedKeyDown(Input::Key::Left); },
         [&h] {
             Input::FeedKeyUp(Input::Key::Left);
             h.Step(2); // the key shows held in the frame of its press
         }},
        {"the follower went", [&e, &follower] { e.ClearHeldPointerFollower(&follower); },
         [&e, &follower] { e.SetHeldPointerFollower(&follower); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        follower.Played = 0;
        c.set();
        EXPECT_EQ(e.PassQuietFrames(kDt, 10), 0);
        EXPECT_EQ(follower.Played, 0);
        c.undo();
        ASSERT_EQ(e.PassQuietFrames(kDt, 1), 1) << "the hold passes again";
    }
    // Another's clear leaves the follower set; the release runs, and so does its frame's edge.
    e.ClearHeldPointerFollower(nullptr);
    EXPECT_EQ(e.PassQuietFrames(kDt, 1), 1);
    Input::FeedPointerUp(0, {2.0f, 1.0f});
    EXPECT_EQ(e.PassQuietFrames(kDt, 10), 0);
    h.Step(1);
    follower.Played = 0;
    EXPECT_EQ(e.PassQuietFrames(kDt, 10), 10);
    EXPECT_EQ(follower.Played, 0) << "nothing is held";
}
