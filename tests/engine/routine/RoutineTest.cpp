// Routines: every wait on its clock, resumption order, stopping by handle and with the owner, nesting.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "tests/support/engine/EngineHarness.h"

using namespace engine;

namespace {

class Host : public ComponentOf<Host, Behaviour> {};

int64_t Frame() {
    return Engine::Get().Time().FrameCount;
}

Routine EveryWait(std::vector<int64_t>* frames) {
    frames->push_back(Frame());
    co_await NextFrame{};
    frames->push_back(Frame());
    co_await Seconds{0.25f};
    frames->push_back(Frame());
    co_await RealSeconds{0.25f};
    frames->push_back(Frame());
    co_await EndOfFrame{};
    frames->push_back(Frame());
}

Routine AfterGameSeconds(float s, int64_t* done) {
    co_await Seconds{s};
    *done = Frame();
}

Routine AfterRealSeconds(float s, int64_t* done) {
    co_await RealSeconds{s};
    *done = Frame();
}

Routine ThreeWaits(std::string name, std::vector<std::string>* log) {
    co_await Seconds{0.05f};
    log->push_back(name + "1");
    co_await NextFrame{};
    log->push_back(name + "2");
    co_await EndOfFrame{};
    log->push_back(name + "3");
}

Routine LogAfter(bool realTime, float s, std::string name, std::vector<std::string>* log) {
    if (realTime) {
        co_await RealSeconds{s};
    } else {
        co_await Seconds{s};
    }
    log->push_back(name);
}

Routine Ticker(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame{};
    }
}

Routine Child(std::string name, std::vector<std::string>* log) {
    co_await NextFrame{};
    log->push_back(name);
}

Routine ParentThatStopsItself(Host* host, RoutineHandle* self, std::vector<std::string>* log) {
    co_await Child("child1", log);
    co_await Child("child2", log);
    log->push_back("parent");
    host->StopRoutine(*self);
    co_await NextFrame{};
    log->push_back("never");
}

Routine UntilAtLeast(const int* counter, int target, bool* done) {
    co_await WaitUntil{[counter, target] { return *counter >= target; }};
    *done = true;
}

Routine EveryEndOfFrame() {
    for (;;) {
        co_await EndOfFrame{};
    }
}

Routine ParentOf(Routine child) {
    co_await std::move(child);
}

struct RoutineFixture : ::testing::Test {
    engine::testing::EngineHarness h;
    Host* host = h.ActiveScene().CreateObject("host")->AddComponent<Host>();
};

} // namespace

TEST_F(RoutineFixture, EachWaitResumesOnItsFrame) {
    std::vector<int64_t> frames;
    host->StartRoutine(EveryWait(&frames));
    h.Step(10, 0.1f);
    // Frame counts are read before the frame's increment. Next frame: frame 0. Then 0.25 s of
    // game time from t=0.1 is due at t>=0.35: frame 3 (t=0.4). The same in real time from there:
    // frame 6 (t=0.7). The end of that same frame: still 6.
    EXPECT_EQ(frames, (std::vector<int64_t>{0, 0, 3, 6, 6}));
}

TEST_F(RoutineFixture, GameTimeFollowsTheTimeScaleAndRealTimeDoesNot) {
    Time::SetTimeScale(0.5f);
    int64_t gameDone = -1, realDone = -1;
    host->StartRoutine(AfterGameSeconds(1.0f, &gameDone));
    host->StartRoutine(AfterRealSeconds(1.0f, &realDone));
    h.Step(30, 0.1f);
    EXPECT_EQ(realDone, 9);  // 1.0 s of real time after 10 frames of 0.1 s
    EXPECT_EQ(gameDone, 19); // 1.0 s of game time takes 20 frames at half speed
}

TEST_F(RoutineFixture, WaitersResumeInTheOrderTheyBeganToWait) {
    std::vector<std::string> log;
    for (const char* name : {"a", "b", "c"}) {
        host->StartRoutine(ThreeWaits(name, &log));
    }
    h.Step(3, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "c1", "a2", "b2", "c2", "a3", "b3", "c3"}));

    // Across the two clocks too, when both waits fall due in the same frame.
    log.clear();
    host->StartRoutine(LogAfter(true, 0.2f, "real", &log));
    host->StartRoutine(LogAfter(false, 0.2f, "game", &log));
    host->StartRoutine(LogAfter(true, 0.2f, "real again", &log));
    h.Step(3, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"real", "game", "real again"}));
}

TEST_F(RoutineFixture, StoppedByHandleOrWithItsOwner) {
    int ticks = 0;
    RoutineHandle a = host->StartRoutine(Ticker(&ticks));
    h.Step(2);
    host->StopRoutine(a);
    int after = ticks;
    h.Step(3);
    EXPECT_EQ(ticks, after);
    EXPECT_FALSE(h.GetEngine().Routines().IsRunning(a));

    host->StartRoutine(Ticker(&ticks));
    host->Object().SetActive(false);
    after = ticks;
    h.Step(3);
    EXPECT_EQ(ticks, after);
    EXPECT_EQ(h.GetEngine().Routines().RunningCount(), 0u);

    host->Object().SetActive(true);
    host->StartRoutine(Ticker(&ticks));
    h.ActiveScene().Destroy(&host->Object());
    EXPECT_EQ(h.GetEngine().Routines().RunningCount(), 0u);
}

TEST_F(RoutineFixture, ARoutineCanStopItselfAndAwaitChildren) {
    std::vector<std::string> log;
    RoutineHandle self;
    self = host->StartRoutine(ParentThatStopsItself(host, &self, &log));
    h.Step(5);
    EXPECT_EQ(log, (std::vector<std::string>{"child1", "child2", "parent"}));
    EXPECT_EQ(h.GetEngine().Routines().RunningCount(), 0u);
}

TEST_F(RoutineFixture, WaitUntilChecksEveryFrame) {
    int counter = 0;
    bool done = false;
    host->StartRoutine(UntilAtLeast(&counter, 3, &done));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(done);
        ++counter;
        h.Step();
    }
    EXPECT_TRUE(done);
}

TEST_F(RoutineFixture, OnlyWaitsOnFramesKeepTheLoopBusyAndTimedWaitsSayWhenToWake) {
    Engine& e = h.GetEngine();
    constexpr double kNone = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(e.IsBusy());
    EXPECT_EQ(e.SecondsToNextWake(), kNone);

    // Waiting for seconds to pass, itself or through a child: not busy, and due at its time.
    int64_t realDone = -1, gameDone = -1;
    const RoutineHandle real = host->StartRoutine(ParentOf(AfterRealSeconds(2.0f, &realDone)));
    h.Step(5, 0.1f);
    EXPECT_FALSE(e.IsBusy());
    EXPECT_NEAR(e.SecondsToNextWake(), 1.5, 1e-4);
    // Game seconds are real ones through the time scale; a stopped game clock never wakes the loop.
    Time::SetTimeScale(0.25f);
    const RoutineHandle game = host->StartRoutine(AfterGameSeconds(0.1f, &gameDone));
    EXPECT_NEAR(e.SecondsToNextWake(), 0.4, 1e-4);
    Time::SetTimeScale(0.0f);
    EXPECT_NEAR(e.SecondsToNextWake(), 1.5, 1e-4);
    Time::SetTimeScale(1.0f);
    // A stopped routine's wait wakes nothing.
    host->StopRoutine(real);
    EXPECT_NEAR(e.SecondsToNextWake(), 0.1, 1e-4);
    host->StopRoutine(game);
    EXPECT_EQ(e.SecondsToNextWake(), kNone);

    // Every frame, a condition checked each frame, the end of each frame, or a child doing so: busy
    // until stopped.
    int ticks = 0, counter = 0;
    bool done = false;
    const std::pair<const char*, std::function<Routine()>> busy[] = {
        {"next frame", [&] { return Ticker(&ticks); }},
        {"a condition", [&] { return UntilAtLeast(&counter, 1, &done); }},
        {"end of frame", [] { return EveryEndOfFrame(); }},
        {"a child on frames", [&] { return ParentOf(Ticker(&ticks)); }},
    };
    for (const auto& [name, make] : busy) {
        const RoutineHandle r = host->StartRoutine(make());
        h.Step(2, 0.1f);
        EXPECT_TRUE(e.IsBusy()) << name;
        host->StopRoutine(r);
        EXPECT_FALSE(e.IsBusy()) << name;
    }
}
