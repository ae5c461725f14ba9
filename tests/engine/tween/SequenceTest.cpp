// Sequences: timeline order of tweens and callbacks, empty sequences, loops, shared values,
// killing with and without completing, building rules, and nested tweens whose object went.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/tween/TweenTestSupport.h"

using namespace engine;
using tweentest::Frame;
using tweentest::TweenFixture;

namespace {

using Log = std::vector<std::pair<std::string, int64_t>>;

// Checks how a sequence plays its timeline: when nested tweens and callbacks fire, how loops
// replay them, and what killing, completing or losing an item does. Most tests build a sequence,
// step the harness by a fixed time, and compare positions, call counts or a log with values worked
// out from the timeline. Order matters as much as timing, so several callbacks append to one
// shared log. Building is over once a sequence has run, and a tween that is already running cannot
// be added either.
TEST_F(TweenFixture, TimelineRunsTweensAndCallbacksInTimeOrder) {
    Log log;
    // Builds a callback that logs its label with the frame in which it is called, not the frame in
    // which it was made.
    auto note = [&log](std::string what) { return [&log, what] { log.emplace_back(what, Frame()); }; };
    constexpr float dt = 1.0f / 16.0f; // exact in binary: every mark falls on a frame
    // The timeline is x over 0 to 0.25, cb1 at 0.25, a gap to 0.375, then y over 0.375 to 0.625.
    // Join starts C's delay together with y, at 0.375, so C fires at 0.5 beside cb2. The inserted
    // items lie inside that span and do not lengthen it.
    Sequence s = Tweens::NewSequence()
                     .Append(Tweens::MoveX(tr, 1.0f, 0.25f).SetEase(Ease::Linear).OnComplete(note("A done")))
                     .AppendCallback(note("cb1"))
                     .AppendInterval(0.125f)
                     .Append(Tweens::MoveY(tr, 1.0f, 0.25f).SetEase(Ease::Linear))
                     .Join(Tweens::DelayedCall(0.125f, note("C")))
                     .Insert(0.0625f, Tweens::DelayedCall(0.0f, note("D")))
                     .Insert(0.0625f, Tweens::NewSequence().AppendInterval(0.0625f).AppendCallback(note("inner")))
                     .InsertCallback(0.5f, note("cb2"))
                     .OnComplete(note("done"));
    EXPECT_EQ(s.Duration(), 0.625f);
    h.Step(3, dt);
    // Three steps reach 0.1875 s and y starts at 0.375 s, so this 5 becomes its start value. At
    // 0.5 s, halfway from 5 to 1, y is 3.
    tr.SetPosition({tr.Position().x, 5.0f, 0.0f}); // before the y tween is reached
    h.Step(5, dt);
    EXPECT_EQ(tr.Position().x, 1.0f);
    EXPECT_NEAR(tr.Position().y, 3.0f, 1e-5f) << "the y tween read its start when the sequence reached it";
    h.Step(2, dt);
    EXPECT_EQ(tr.Position().y, 1.0f);
    // The first step is frame 0 and ends at 0.0625 s, so a mark at time t falls on frame 16t - 1:
    // 0.25 s is frame 3, 0.5 s is frame 7 and 0.625 s is frame 9. Entries that share a frame must
    // also keep this order.
    EXPECT_EQ(log, (Log{{"D", 0}, {"inner", 1}, {"A done", 3}, {"cb1", 3}, {"C", 7}, {"cb2", 7}, {"done", 9}}));
    EXPECT_FALSE(s.IsActive());
}

TEST(SequenceTimingTest, AnEmptySequenceCompletesInTheFirstPassAfterItIsMade) {
    for (bool inUpdate : {true, false}) {
        SCOPED_TRACE(inUpdate ? "made in Update" : "made between frames");
        engine::testing::EngineHarness h;
        h.Step(3);
        GameObject* obj = h.ActiveScene().CreateObject("obj");
        int64_t madeAt = -1;
        int64_t emptyDone = -1;
        int64_t instantDone = -1;
        bool instantCallback = false;
        auto make = [&] {
            // Between frames, Frame() already gives the number of the next frame to run, so both
            // ways of making the sequences expect completion in the frame stepped below.
            madeAt = Frame();
            Tweens::NewSequence().OnComplete([&] { emptyDone = Frame(); });
            // A timeline made up of zero-length items has no duration either, but its move and
            // callback must still take effect before it completes.
            Tweens::NewSequence()
                .Append(Tweens::MoveX(obj->GetTransform(), 3.0f, 0.0f))
                .AppendCallback([&] { instantCallback = true; })
                .OnComplete([&] { instantDone = Frame(); });
        };
        if (inUpdate) {
            obj->AddComponent<tweentest::Host>()->Once = make;
        } else {
            make();
        }
        h.Step(1);
        EXPECT_EQ(emptyDone, madeAt);
        EXPECT_EQ(instantDone, emptyDone);
        EXPECT_TRUE(instantCallback);
        EXPECT_EQ(obj->GetTransform().Position().x, 3.0f);
    }
}

TEST_F(TweenFixture, SequenceLoopsReplayTheirItems) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<float> x;       ///< after each 0.25 s step
        std::vector<int> callbacks; ///< calls of the callback at the end of the timeline, after each step
    };
    // The timeline lasts 0.5 s, so every second step lands on a cycle boundary. Restart shows 0
    // there except after its last cycle, which stays at 4. Yoyo shows the far end, 4, at its turn
    // and finishes back at 0.
    const Case cases[] = {
        // A Restart cycle boundary shows the start, as single tweens do.
        {LoopType::Restart, 3, {2, 0, 2, 0, 2, 4}, {0, 1, 1, 2, 2, 3}},
        // Callbacks fire while the timeline plays forwards only.
        {LoopType::Yoyo, 2, {2, 4, 2, 0}, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type == LoopType::Yoyo ? "yoyo" : "restart");
        tr.SetPosition({0, 0, 0});
        int calls = 0;
        int done = 0;
        Tweens::NewSequence()
            .Append(Tweens::MoveX(tr, 4.0f, 0.5f).SetEase(Ease::Linear))
            .AppendCallback([&] { ++calls; })
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++done; });
        for (size_t i = 0; i < c.x.size(); ++i) {
            h.Step(1, 0.25f);
            EXPECT_NEAR(tr.Position().x, c.x[i], 1e-5f) << "step " << i + 1;
            EXPECT_EQ(calls, c.callbacks[i]) << "step " << i + 1;
        }
        EXPECT_EQ(done, 1);
        // The sequence must be gone before the next case, since both cases drive the same
        // transform and a leftover would write over it.
        EXPECT_EQ(tweens.ActiveCount(), 0);
    }
}

TEST_F(TweenFixture, ItemsSharingAValueHandOverBothWays) {
    // Grow, hold, grow again, then the same backwards: the later tween starts from where the
    // earlier one ended, and going back each shows its own part of the way.
    tr.SetLocalScale(Vec3::One() * 0.25f);
    Tweens::NewSequence()
        .Insert(0.0f, Tweens::Scale(tr, 0.75f, 0.4f).SetEase(Ease::Linear))
        .Insert(0.7f, Tweens::Scale(tr, 1.0f, 0.4f).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo);
    // One pass lasts 1.1 s. Step 9 is at 0.9 s, halfway through the second tween from 0.75 to 1,
    // which gives 0.875. Step 13 is 0.2 s into the way back and mirrors to the same 0.9 s; step 17
    // mirrors to 0.5 s, inside the hold at 0.75.
    const std::pair<int, float> samples[] = {{2, 0.5f},    {5, 0.75f},  {9, 0.875f}, // forwards
                                             {13, 0.875f}, {17, 0.75f}, {20, 0.5f},  {22, 0.25f}};
    int stepped = 0;
    for (auto [step, scale] : samples) {
        // Sample steps are counted from the start, so just the difference to the previous sample
        // is played.
        h.Step(step - stepped, 0.1f);
        stepped = step;
        EXPECT_NEAR(tr.LocalScale().x, scale, 1e-4f) << "step " << step;
    }
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenFixture, KillingASequenceWithOrWithoutCompleting) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "completing" : "not completing");
        tr.SetPosition({0, 0, 0});
        std::vector<std::string> log;
        Tween inner = Tweens::MoveX(tr, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("inner"); });
        Sequence s = Tweens::NewSequence()
                         .Append(inner)
                         .InsertCallback(0.5f, [&] { log.push_back("cb"); })
                         .SetId("pop")
                         .OnComplete([&] { log.push_back("done"); })
                         .OnKill([&] { log.push_back("killed"); });
        h.Step(1, 0.25f);
        EXPECT_TRUE(inner.IsNested());
        inner.Kill(); // a nested tween follows its sequence
        EXPECT_TRUE(inner.IsActive());
        // The count is 1 because the sequence carries the id; the tween inside it is not counted
        // separately.
        EXPECT_EQ(Tweens::KillById("pop", complete), 1);
        if (complete) {
            // Synchronously: the rest of the timeline in order, then the sequence's own callbacks.
            EXPECT_EQ(tr.Position().x, 10.0f);
            // The inner tween ends at 1 s yet is logged before the callback at 0.5 s. One jump
            // covers both, and the item that starts first is logged first.
            EXPECT_EQ(log, (std::vector<std::string>{"inner", "cb", "done", "killed"}));
        } else {
            // Without completion the value stays where the last pass left it: 0.25 of the way from
            // 0 to 10.
            EXPECT_NEAR(tr.Position().x, 2.5f, 1e-5f);
            EXPECT_EQ(log, (std::vector<std::string>{"killed"}));
        }
        EXPECT_FALSE(s.IsActive());
        EXPECT_FALSE(inner.IsActive());
        const float x = tr.Position().x;
        // Two more seconds would be enough for the inner tween to finish if it went on alone after
        // its sequence, and for a callback to run a second time.
        h.Step(8, 0.25f);
        EXPECT_EQ(tr.Position().x, x);
        EXPECT_EQ(log.size(), complete ? 4u : 1u);
    }
}

TEST_F(TweenFixture, ASequenceCompletedFromItsOwnCallbackFinishesInOrder) {
    std::vector<std::string> log;
    Tweens::NewSequence()
        .SetId("self")
        .InsertCallback(0.25f,
                        [&] {
                            log.push_back("first");
                            // This call arrives while the sequence is in the middle of its own
                            // pass. The rest of the timeline must still play through once, without
                            // calling this callback again.
                            Tweens::CompleteById("self");
                        })
        .InsertCallback(2.0f, [&] { log.push_back("second"); })
        .Insert(1.0f, Tweens::MoveX(tr, 4.0f, 0.5f))
        .OnComplete([&] { log.push_back("done"); });
    h.Step(1, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "done"}));
    EXPECT_EQ(tr.Position().x, 4.0f);
    // The pop-up pattern: completing recycles, and a new one with the same id starts at once.
    int recycled = 0;
    // recycled goes up when a pop-up completes, so it shows that CompleteById ran the callback
    // before it returned.
    auto popUp = [&] { Tweens::NewSequence().SetId("pop").AppendInterval(1.0f).OnComplete([&] { ++recycled; }); };
    popUp();
    h.Step(1, 0.25f);
    Tweens::CompleteById("pop");
    popUp();
    EXPECT_EQ(recycled, 1);
    EXPECT_TRUE(Tweens::IsTweeningId("pop"));
}

TEST_F(TweenFixture, ASequenceCannotGrowOnceItRuns) {
    Sequence s = Tweens::NewSequence().AppendInterval(1.0f);
    h.Step(1, 0.25f);
    Tween late = Tweens::MoveX(tr, 2.0f, 0.5f);
    // In this file the bare name Log means the vector alias above, so the engine's logger needs
    // its full name.
    engine::Log::Capture capture;
    engine::Log::SetQuiet(true);
    s.Append(late).AppendCallback([] {});
    engine::Log::SetQuiet(false);
    // Append and AppendCallback are refused separately, one message each. The capture still counts
    // them while the log is quiet.
    EXPECT_EQ(capture.Count("only be added before"), 2);
    EXPECT_FALSE(late.IsNested());
    EXPECT_EQ(s.Duration(), 1.0f);
    h.Step(2, 0.25f);
    EXPECT_EQ(tr.Position().x, 2.0f) << "the refused tween plays on its own";

    // Nor can a tween that is already running join one.
    Tween running = Tweens::MoveY(tr, 1.0f, 1.0f);
    // One step sets the tween running, which is what makes the Append below refuse it.
    h.Step(1, 0.25f);
    Sequence other = Tweens::NewSequence();
    engine::Log::SetQuiet(true);
    other.Append(running);
    engine::Log::SetQuiet(false);
    EXPECT_FALSE(running.IsNested());
}

TEST_F(TweenFixture, ANestedTweenWhoseObjectWentDropsOutOfItsSequence) {
    GameObject* victim = h.ActiveScene().CreateObject("victim");
    bool victimDone = false;
    bool done = false;
    Tweens::NewSequence()
        .Insert(0.0f, Tweens::MoveX(victim->GetTransform(), 5.0f, 1.0f).OnComplete([&] { victimDone = true; }))
        .Insert(0.0f, Tweens::MoveX(tr, 5.0f, 1.0f))
        .OnComplete([&] { done = true; });
    h.Step(2, 0.25f);
    h.ActiveScene().Destroy(victim);
    // The lost item must not hold the sequence up: with 0.5 s played before the loss and 0.5 s
    // after it, the sequence still completes on time, without running the lost tween's completion.
    h.Step(2, 0.25f);
    EXPECT_TRUE(done);
    EXPECT_FALSE(victimDone);
    EXPECT_EQ(tr.Position().x, 5.0f);
}

} // namespace
