// The tween manager: kills by id, target, owner and all, with and without completing; queries.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "tests/engine/tween/TweenTestSupport.h"

using namespace engine;
using tweentest::TweenFixture;

namespace {

// Checks the manager's group operations and what becomes of a tween once it is stopped. The first
// test makes the same four tweens for each case, applies one kill, and compares every tween's
// state and callback counts with a table. The others cover completing endless loops, releasing
// callback captures, and ambient tweens, which run without keeping the engine busy. Killed tweens
// are cleaned up in a later pass, so some checks step once more before they look.
TEST_F(TweenFixture, KillsPickTheirTweensAndCompleteOnlyWhenAsked) {
    GameObject* other = h.ActiveScene().CreateObject("other");
    auto* sprite = obj->AddComponent<SpriteRenderer>();

    struct Case {
        const char* name;
        std::function<int()> kill;
        std::vector<bool> killed; ///< move (id a), fade (id a), other's move (id b), delayed call (id b)
        bool complete;
    };
    // The move is found through its transform, the fade through its renderer, and both through the
    // object that owns them. Completing by id is the same as killing by id with completion, so it
    // expects OnKill to run as well.
    const Case cases[] = {
        {"id", [] { return Tweens::KillById("a"); }, {true, true, false, false}, false},
        {"id completing", [] { return Tweens::KillById("a", true); }, {true, true, false, false}, true},
        {"complete id", [] { return Tweens::CompleteById("b"); }, {false, false, true, true}, true},
        {"transform", [&] { return Tweens::KillTarget(&tr); }, {true, false, false, false}, false},
        {"renderer", [&] { return Tweens::KillTarget(sprite, true); }, {false, true, false, false}, true},
        {"owner object", [&] { return Tweens::KillTarget(obj); }, {true, true, false, false}, false},
        {"all", [] { return Tweens::KillAll(); }, {true, true, true, true}, false},
        {"all completing", [] { return Tweens::KillAll(true); }, {true, true, true, true}, true},
        {"unknown id", [] { return Tweens::KillById("zzz", true); }, {false, false, false, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tr.SetPosition({0, 0, 0});
        other->GetTransform().SetPosition({0, 0, 0});
        sprite->Tint = Color::White();
        std::vector<int> completed(4, 0);
        std::vector<int> killed(4, 0);
        const Tween all[] = {
            Tweens::MoveX(tr, 10.0f, 1.0f).SetId("a"),
            Tweens::Fade(*sprite, 0.0f, 1.0f).SetId("a"),
            Tweens::MoveX(other->GetTransform(), 10.0f, 1.0f).SetId("b"),
            Tweens::DelayedCall(1.0f, [] {}).SetId("b"),
        };
        // The handles are const, yet callbacks can still be attached: a handle refers to the tween
        // and does not hold it. Index i is captured by value, so each callback counts in its own
        // tween's slot.
        for (size_t i = 0; i < 4; ++i) {
            all[i].OnComplete([&completed, i] { ++completed[i]; }).OnKill([&killed, i] { ++killed[i]; });
        }
        h.Step(1, 0.25f);
        int expectedCount = 0;
        for (bool k : c.killed) {
            expectedCount += k ? 1 : 0;
        }
        EXPECT_EQ(c.kill(), expectedCount);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(all[i].IsActive(), !c.killed[i]);
            EXPECT_EQ(killed[i], c.killed[i] ? 1 : 0);
            EXPECT_EQ(completed[i], c.killed[i] && c.complete ? 1 : 0);
        }
        if (c.killed[0]) {
            // The move keeps the default ease, so a kill without completion leaves it at
            // OutQuad(0.25) * 10 = 4.375.
            EXPECT_EQ(tr.Position().x, c.complete ? 10.0f : Evaluate(Ease::OutQuad, 0.25f) * 10.0f);
        }
        if (c.killed[1] && c.complete) {
            EXPECT_EQ(sprite->Tint.a, 0.0f);
        }
        // Two tweens share the id "a", so it counts as tweening while either one is left.
        EXPECT_EQ(Tweens::IsTweeningId("a"), !c.killed[0] || !c.killed[1]);
        EXPECT_EQ(Tweens::IsTweeningTarget(&tr), !c.killed[0]);
        // Survivors hold references to this round's counters and would also move the objects in
        // the next round, so they have to go before the loop body ends.
        Tweens::KillAll();
        h.Step(1, 0.25f);
        EXPECT_EQ(tweens.ActiveCount(), 0);
    }
}

TEST_F(TweenFixture, CompletingAnEndlessTweenEndsItsCurrentCycle) {
    struct Case {
        LoopType type;
        int steps;
        float expected;
    };
    // 1 s cycles from 0 to 8, stopped 0.25 s into the first or second cycle.
    const Case cases[] = {{LoopType::Restart, 1, 8.0f},
                          {LoopType::Restart, 5, 8.0f},
                          {LoopType::Yoyo, 1, 8.0f},
                          {LoopType::Yoyo, 5, 0.0f}};
    for (const Case& c : cases) {
        tr.SetPosition({0, 0, 0});
        bool done = false;
        Tween t = Tweens::MoveX(tr, 8.0f, 1.0f).SetLoops(-1, c.type).OnComplete([&] { done = true; });
        h.Step(c.steps, 0.25f);
        // There is no last cycle to jump to, so the direction of the current one decides. After
        // five steps Yoyo is 0.25 s into its way back from 8, and that cycle ends at 0.
        t.Complete();
        EXPECT_EQ(tr.Position().x, c.expected) << "steps " << c.steps;
        EXPECT_TRUE(done);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenFixture, AKilledTweenReleasesWhatItsCallbacksHold) {
    // Counts live copies of a callback's capture.
    struct Counted {
        int* live;
        explicit Counted(int* l) : live(l) { ++*live; }
        // Declaring a copy constructor leaves the type without an implicit move, so a closure that
        // is moved into storage also counts here and is balanced by its destructor.
        Counted(const Counted& o) : live(o.live) { ++*live; }
        ~Counted() { --*live; }
    };
    int live = 0;
    {
        // The inner block ends this local's life before the checks, so live then counts just the
        // copies held by the tweens.
        Counted c(&live);
        Tween t = Tweens::MoveX(tr, 1.0f, 5.0f).OnComplete([c] {}).OnUpdate([c] {});
        // This call runs out during the step below, so the test covers a tween that finished as
        // well as one that was killed.
        Tweens::DelayedCall(0.1f, [c] {});
        h.Step(1, 0.25f);
        t.Kill();
    }
    EXPECT_GT(live, 0) << "held until the pass after the kill";
    h.Step(1, 0.25f);
    EXPECT_EQ(live, 0);
}

} // namespace

namespace {

TEST_F(TweenFixture, AnAmbientLoopStillRunsButKeepsNothingBusy) {
    Tween loop = Tweens::MoveX(tr, 5.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).SetAmbient();
    h.Step();
    EXPECT_FALSE(h.GetEngine().IsBusy());
    h.StepSeconds(0.5f);
    EXPECT_GT(tr.Position().x, 0.5f) << "it moves all the same";
    // Any other tween makes the engine busy again, and a reused slot is not ambient.
    loop.Kill();
    // The step after the kill lets the old tween be cleaned up, so that its slot is free for the
    // next one.
    h.Step();
    Tweens::MoveY(tr, 5.0f, 1.0f);
    h.Step();
    EXPECT_TRUE(h.GetEngine().IsBusy());
}

} // namespace
