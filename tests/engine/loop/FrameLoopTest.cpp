// The frame loop's order: wake, start before update, fixed steps, routines, end of frame, pause/quit.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "tests/support/engine/EngineHarness.h"

using namespace engine;

namespace {

// These tests step the engine through EngineHarness with chosen frame times and check which
// behaviour callbacks ran, in what order and how often. Recorder behaviours append "name.callback"
// entries to this shared list, and a test compares the whole list or counts one kind of entry. The
// list outlives a single test, so each test that reads it clears it first. The other tests count
// calls inside the behaviours themselves or read the engine's clock.
std::vector<std::string> g_Log;

class Recorder : public ComponentOf<Recorder, Behaviour> {
public:
    std::string Name;
    void Awake() override { g_Log.push_back(Name + ".Awake"); }
    void Start() override {
        g_Log.push_back(Name + ".Start");
        // The routine suspends at its first co_await and resumes once, so it adds a single entry
        // that marks where the end of the frame falls relative to LateUpdate.
        StartRoutine(EndOfFirstFrame());
    }
    void FixedUpdate() override { g_Log.push_back(Name + ".Fixed"); }
    void Update() override { g_Log.push_back(Name + ".Update"); }
    void LateUpdate() override { g_Log.push_back(Name + ".Late"); }
    void OnApplicationPause(bool paused) override { g_Log.push_back(Name + (paused ? ".Pause" : ".Resume")); }
    void OnApplicationQuit() override { g_Log.push_back(Name + ".Quit"); }

private:
    Routine EndOfFirstFrame() {
        co_await EndOfFrame{};
        g_Log.push_back(Name + ".EndOfFrame");
    }
};

// The name is moved in: assigning a literal to the member after an inlined AddComponent trips a
// false -Wrestrict of g++ 12 at -O3.
Recorder* AddRecorder(GameObject* object, std::string name) {
    // Name is still empty while AddComponent runs, so an Awake called from inside it would log
    // ".Awake" without a name.
    Recorder* recorder = object->AddComponent<Recorder>();
    recorder->Name = std::move(name);
    return recorder;
}

} // namespace

TEST(FrameLoopTest, FirstFrameRunsEveryStartBeforeAnyUpdate) {
    engine::testing::EngineHarness h;
    g_Log.clear();
    auto scene = std::make_unique<Scene>("Game");
    for (const char* name : {"A", "B"}) {
        AddRecorder(scene->CreateObject(name), name);
    }
    // The scene is filled before it becomes active. The expected "A.Awake" therefore also shows
    // that Awake waited until the names were set.
    h.GetEngine().SetActiveScene(std::move(scene));
    // A frame of 0.02 s holds exactly one fixed step, so each recorder logs Fixed once.
    h.Step(1, 0.02f);
    EXPECT_EQ(g_Log,
              (std::vector<std::string>{"A.Awake", "B.Awake", "A.Start", "B.Start", "A.Fixed", "B.Fixed", "A.Update",
                                        "B.Update", "A.Late", "B.Late", "A.EndOfFrame", "B.EndOfFrame"}));
}

TEST(FrameLoopTest, FixedStepsFollowAccumulatedGameTime) {
    engine::testing::EngineHarness h;
    g_Log.clear();
    AddRecorder(h.ActiveScene().CreateObject("A"), "A");
    struct Case {
        float Dt;
        int Frames;
        int Steps;
    };
    // The fixed step is 0.02 s: 10 frames of 0.01 s make 0.1 s and 5 steps, 4 frames of 0.05 s
    // make 0.2 s and 10 steps.
    for (Case c : {Case{0.02f, 10, 10}, Case{0.01f, 10, 5}, Case{0.05f, 4, 10}, Case{1.0f, 1, 16}}) {
        g_Log.clear();
        h.Step(c.Frames, c.Dt);
        // The cases share one harness, so time left over from one can carry into the next; the
        // check below allows one step either way.
        long n = std::count(g_Log.begin(), g_Log.end(), "A.Fixed");
        // A 1 s stall is capped at a third of a second: 16 steps, not 50.
        EXPECT_NEAR(double(n), double(c.Steps), 1.0) << "dt " << c.Dt;
    }
}

// Behaviours that override one per-frame callback each: the loop stops calling the defaults, and
// keeps calling every override, whichever the others keep.
struct OnlyFixed : ComponentOf<OnlyFixed, Behaviour> {
    int Calls = 0;
    void FixedUpdate() override { ++Calls; }
};
struct OnlyUpdate : ComponentOf<OnlyUpdate, Behaviour> {
    int Calls = 0;
    void Update() override { ++Calls; }
};
struct OnlyLate : ComponentOf<OnlyLate, Behaviour> {
    int Calls = 0;
    void LateUpdate() override { ++Calls; }
};

TEST(FrameLoopTest, OverriddenCallbacksRunEveryFrameAndDefaultsAreLeftOut) {
    engine::testing::EngineHarness h;
    GameObject* object = h.ActiveScene().CreateObject("o");
    auto* fixed = object->AddComponent<OnlyFixed>();
    auto* update = object->AddComponent<OnlyUpdate>();
    auto* late = object->AddComponent<OnlyLate>();
    // With frames as long as a fixed step, all three counters should equal the number of frames.
    h.Step(3, 0.02f);
    EXPECT_EQ(fixed->Calls, 3);
    EXPECT_EQ(update->Calls, 3);
    EXPECT_EQ(late->Calls, 3);
    struct Case {
        const char* What;
        const Behaviour* Of;
        bool Fixed, Update, Late;
    };
    const Case cases[] = {
        {"fixed step only", fixed, true, false, false},
        {"update only", update, false, true, false},
        {"late update only", late, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(c.Of->CallsFixedUpdate(), c.Fixed);
        EXPECT_EQ(c.Of->CallsUpdate(), c.Update);
        EXPECT_EQ(c.Of->CallsLateUpdate(), c.Late);
    }
}

TEST(FrameLoopTest, FrameTimeIsCappedAndScaled) {
    engine::testing::EngineHarness h;
    h.Step(1, 2.0f);
    EXPECT_FLOAT_EQ(h.GetEngine().Time().UnscaledDeltaTime, 1.0f / 3.0f);
    // The scale applies to DeltaTime only: a 0.1 s frame gives 0.05 scaled and stays 0.1 unscaled.
    Time::SetTimeScale(0.5f);
    h.Step(1, 0.1f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
}

TEST(FrameLoopTest, PauseResumeAndQuitReachActiveBehaviours) {
    engine::testing::EngineHarness h;
    g_Log.clear();
    AddRecorder(h.ActiveScene().CreateObject("A"), "A");
    GameObject* off = h.ActiveScene().CreateObject("B");
    AddRecorder(off, "B");
    off->SetActive(false);
    // Drops whatever adding the recorders logged. No frame is stepped here, so later entries come
    // from the Notify calls alone.
    g_Log.clear();
    h.GetEngine().NotifyPause(true);
    // A second pause while already paused must add nothing, which is why one "A.Pause" is
    // expected. B is inactive and gets no call.
    h.GetEngine().NotifyPause(true);
    h.GetEngine().NotifyPause(false);
    h.GetEngine().NotifyQuit();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A.Pause", "A.Resume", "A.Quit"}));
    EXPECT_TRUE(h.GetEngine().QuitRequested());
}
