// The hint's move search on literal boards: no move, the tie rule, falls into a gap, rows that only
// fill after a clear, the units of work a search costs, and no allocation per candidate.
#include "game/rules/HintSolver.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/game/rules/LayBricks.h"
#include "tests/support/engine/AllocationCounter.h"

namespace KeloPuzzle::Rules {
namespace {

Config SolverConfig() {
    Config c;
    c.width = 8;
    c.height = 10;
    return c;
}

/// Always the lowest value: rows of the first pattern, no electro bricks.
class FixedRandom final : public IRandom {
public:
    int Range(int minInclusive, int) override { return minInclusive; }
    float Range(float, float maxInclusive) override { return maxInclusive; }
};

using Rules::testing::B;

class SolverFixture : public ::testing::Test {
protected:
    Config config = SolverConfig();
    BoardModel model{config};

    void Lay(std::initializer_list<B> bricks) { Rules::testing::LayBricks(model, bricks); }
};

TEST_F(SolverFixture, NoMoveThatFillsARowGivesNoHint) {
    // Row 0 has three holes; no single slide closes them all.
    Lay({{2, 0, 0}, {1, 0, 4}, {0, 1, 0}});
    EXPECT_FALSE(HintSolver::Solve(model).has_value());
    EXPECT_EQ(HintJsonForBoard(model), "null");
}

TEST_F(SolverFixture, FindsTheMoveThatDropsABrickIntoTheGap) {
    // Row 0: 0..4 taken, 5..7 free; the brick on row 1 at 2..4 slides to 5 and drops in.
    Lay({{2, 0, 0}, {1, 0, 3}, {1, 1, 0}, {2, 1, 2}});
    const std::optional<HintStep> hint = HintSolver::Solve(model);
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(*hint, (HintStep{4, 1, 2, 5, 1}));
    EXPECT_EQ(HintJsonForBoard(model), R"({"row":1,"colStart":2,"to":5,"rows":1})");
}

TEST_F(SolverFixture, TiesGoToTheEarlierBrickInMapOrder) {
    // Row 0 has one hole, at column 7; two one-cell bricks stand on each other at column 6, and
    // either of them slid to column 7 drops into the hole. The one added first wins, whatever its row.
    struct Case {
        const char* name;
        std::initializer_list<B> bricks;
        HintStep expected;
    };
    const Case cases[] = {
        {"lower first", {{3, 0, 0}, {2, 0, 4}, {0, 1, 6}, {0, 2, 6}}, {3, 1, 6, 7, 1}},
        {"upper first", {{3, 0, 0}, {2, 0, 4}, {0, 2, 6}, {0, 1, 6}}, {3, 2, 6, 7, 1}},
    };
    for (const Case& c : cases) {
        Lay(c.bricks);
        const std::optional<HintStep> hint = HintSolver::Solve(model);
        ASSERT_TRUE(hint.has_value()) << c.name;
        EXPECT_EQ(*hint, c.expected) << c.name;
    }
}

TEST_F(SolverFixture, TheMemoAnswersEachBoardAsTheSearchDoes) {
    // One memo asked of boards in turn: a board asked again gets its answer back, and a board that
    // differs only in its cells or in the order of the same bricks gets its own.
    struct Case {
        const char* name;
        std::initializer_list<B> bricks;
        const char* json;
    };
    const Case cases[] = {
        {"gap", {{2, 0, 0}, {1, 0, 3}, {1, 1, 0}, {2, 1, 2}}, R"({"row":1,"colStart":2,"to":5,"rows":1})"},
        {"gap again", {{2, 0, 0}, {1, 0, 3}, {1, 1, 0}, {2, 1, 2}}, R"({"row":1,"colStart":2,"to":5,"rows":1})"},
        {"one brick moved", {{2, 0, 0}, {1, 0, 3}, {1, 1, 0}, {2, 1, 3}}, R"({"row":0,"colStart":3,"to":6,"rows":1})"},
        {"lower first", {{3, 0, 0}, {2, 0, 4}, {0, 1, 6}, {0, 2, 6}}, R"({"row":1,"colStart":6,"to":7,"rows":1})"},
        {"upper first", {{3, 0, 0}, {2, 0, 4}, {0, 2, 6}, {0, 1, 6}}, R"({"row":2,"colStart":6,"to":7,"rows":1})"},
    };
    HintMemo memo;
    for (const Case& c : cases) {
        Lay(c.bricks);
        ASSERT_EQ(HintJsonForBoard(model), c.json) << c.name;
        EXPECT_EQ(memo.JsonFor(model), c.json) << c.name;
    }
}

TEST_F(SolverFixture, ABrickMovedOutFromUnderLetsTheUpperOneFallIn) {
    // Row 0: 0..6 with a hole at 7. Row 1: 0..3, 4..5 and the mover at 6. Row 2: a two-cell brick
    // at 6..7 resting on the mover. The mover slid to 7 drops into row 0; the brick above falls
    // into row 1 at 6..7 and fills it too: two rows, which beat any single row found before.
    Lay({{3, 0, 0}, {2, 0, 4}, {3, 1, 0}, {1, 1, 4}, {0, 1, 6}, {1, 2, 6}});
    const std::optional<HintStep> hint = HintSolver::Solve(model);
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(*hint, (HintStep{5, 1, 6, 7, 2}));
}

TEST_F(SolverFixture, ARowThatFillsOnlyAfterAClearIsNotCounted) {
    // Row 0: 0..5 (holes 6, 7). Row 1: 0..3 and 5..7 (hole 4). Row 2: the mover at 3 and a brick at
    // 6..7. The mover slid to 4 fills row 1; only once row 1 is cleared does the brick at 6..7 fall
    // into row 0 and fill it. The hint counts the one row; the rules clear both.
    Lay({{3, 0, 0}, {1, 0, 4}, {3, 1, 0}, {2, 1, 5}, {0, 2, 3}, {1, 2, 6}});
    const std::optional<HintStep> hint = HintSolver::Solve(model);
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(*hint, (HintStep{5, 2, 3, 4, 1}));
    // The rules: row 1 clears, then row 0 in a second pass (the pushes after bring generated rows).
    config.spawnTable.assign(20, {1, 2});
    FixedRandom random;
    model.SetRandom(&random);
    Outcome out;
    ASSERT_TRUE(model.Apply({2, 3, 4}, out));
    std::vector<int> cleared;
    for (const Step& step : out.steps) {
        if (step.kind == StepKind::Clear) {
            cleared.insert(cleared.end(), out.rows.begin() + step.fullRows.begin, out.rows.begin() + step.fullRows.end);
        }
    }
    ASSERT_GE(cleared.size(), 2u);
    EXPECT_EQ(cleared[0], 1);
    EXPECT_EQ(cleared[1], 0);
}

TEST_F(SolverFixture, ASearchCostsOneUnitPerCandidatePlusOnePerBoardBrick) {
    // Brick 1 hemmed in (0..3 next to 4..7): no candidate, one unit. Brick 2 likewise.
    // Brick 3 on row 1 at 0 can reach 1..7: seven candidates and its end. The preview brick costs
    // nothing.
    Lay({{3, 0, 0}, {3, 0, 4}, {0, 1, 0}, {1, -1, 2}});
    HintSolver solver;
    solver.Start(model);
    int candidates = 0;
    int ends = 0;
    for (HintSolver::Work w = solver.Step(); w != HintSolver::Work::Done; w = solver.Step()) {
        (w == HintSolver::Work::Candidate ? candidates : ends)++;
    }
    EXPECT_EQ(candidates, 7);
    EXPECT_EQ(ends, 3);
    EXPECT_TRUE(solver.IsDone());
    // Row 0 is full in every trial, so all seven tie at one row: the smallest column stays.
    ASSERT_TRUE(solver.Best().has_value());
    EXPECT_EQ(solver.Best()->EndCol, 1);
}

TEST_F(SolverFixture, CandidatesAllocateNothing) {
    Lay({{0, 0, 0}, {1, 0, 2}, {0, 0, 5}, {0, 1, 2}, {1, 1, 4}, {0, 2, 3}, {2, 3, 0}, {0, 4, 6}});
    HintSolver solver;
    solver.Start(model);
    engine::testing::AllocationScope scope;
    while (solver.Step() != HintSolver::Work::Done) {
    }
    EXPECT_EQ(scope.Count(), 0);
}

} // namespace
} // namespace KeloPuzzle::Rules
