// The rules model on its own: moves, clears, combos, electro chains, cascades, pushes, the row
// target and the end of a game, with literal boards and a seeded generator.
#include "game/rules/BoardModel.h"

#include <algorithm>
#include <limits>
#include <random>
#include <tuple>

#include <gtest/gtest.h>

namespace KeloPuzzle::Rules {
namespace {

class SeededRandom final : public IRandom {
public:
    explicit SeededRandom(uint32_t seed) : m_Engine(seed) {}
    int Range(int minInclusive, int maxExclusive) override {
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(m_Engine);
    }
    float Range(float minInclusive, float maxInclusive) override {
        return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(m_Engine);
    }

private:
    std::mt19937 m_Engine;
};

Config TestConfig() {
    Config c;
    c.width = 8;
    c.height = 10;
    for (int i = 0; i < 20; ++i) {
        c.spawnTable.push_back({1 + i % 4, 2, 1});
    }
    c.scoreThresholds = {std::vector<int>{100, 200}, std::vector<int>{100, 200}, std::vector<int>{100, 200}};
    // Row target 2 below 300 points, then 3.
    c.rowThresholds = {std::vector<int>{300}, std::vector<int>{0, 300}, std::vector<int>{300}};
    return c;
}

struct B {
    int size, row, colStart, color;
};

class ModelFixture : public ::testing::Test {
protected:
    Config config = TestConfig();
    BoardModel model{config};
    SeededRandom random{7};
    Outcome out;

    void Lay(std::initializer_list<B> bricks) {
        model.Reset();
        int id = 1;
        for (const B& b : bricks) {
            Brick brick{id++, b.size, b.row, b.colStart, b.color, 0, false};
            ASSERT_EQ(model.IsValidBrick(brick), "") << b.row << "," << b.colStart;
            model.AddBrick(brick);
        }
        model.SetIdBase(1000, 1);
        model.SetRandom(&random);
    }
    const Step* First(StepKind kind) const {
        for (const Step& s : out.steps) {
            if (s.kind == kind) {
                return &s;
            }
        }
        return nullptr;
    }
    int Count(StepKind kind) const {
        return int(std::count_if(out.steps.begin(), out.steps.end(), [kind](const Step& s) { return s.kind == kind; }));
    }
};

TEST_F(ModelFixture, IllegalMovesChangeNothing) {
    Lay({{1, 0, 0, 0}, {0, 0, 4, 1}, {1, -1, 0, 2}});
    for (Move m : {Move{0, 1, 2}, Move{-1, 0, 2}, Move{0, 0, 3}, Move{0, 4, 1}, Move{5, 0, 1}}) {
        EXPECT_FALSE(model.Apply(m, out)) << m.row << "," << m.colStart << "->" << m.to;
        EXPECT_TRUE(out.steps.empty());
    }
    EXPECT_EQ(model.Bricks()[0].colStart, 0);
    EXPECT_EQ(model.playStep, 0);
}

TEST_F(ModelFixture, DragLimitsStopAtNeighboursAndEdges) {
    Lay({{0, 0, 3, 0}, {3, 1, 2, 0}, {0, 2, 0, 0}, {0, 2, 1, 0}, {0, 2, 2, 0}});
    EXPECT_EQ(model.GetDragLimits(model.Bricks()[0]).colMin, 0);
    EXPECT_EQ(model.GetDragLimits(model.Bricks()[0]).colMax, 7);
    EXPECT_EQ(model.GetDragLimits(model.Bricks()[1]).colMax, 4);
    const DragLimits boxed = model.GetDragLimits(model.Bricks()[3]);
    EXPECT_EQ(boxed.colMin, 1);
    EXPECT_EQ(boxed.colMax, 1);
}

TEST_F(ModelFixture, ADropOnItsOwnColumnsIsOnlyAGlide) {
    Lay({{1, 0, 0, 0}});
    model.combo = 4;
    ASSERT_TRUE(model.Apply({0, 0, 0}, out));
    ASSERT_EQ(out.steps.size(), 1u);
    EXPECT_EQ(out.steps[0].kind, StepKind::Glide);
    EXPECT_EQ(model.combo, 0); // the pick resets it all the same
    EXPECT_EQ(model.playStep, 1);
}

TEST_F(ModelFixture, OneRowScoresRatioPerCellAndBringsOneRowThenTopsUp) {
    // Row 0 full but for column 7; the brick on row 1 slides over the gap and falls into it.
    Lay({{3, 0, 0, 0}, {2, 0, 4, 1}, {0, 1, 0, 2}});
    ASSERT_TRUE(model.Apply({1, 0, 7}, out));
    const Step* clear = First(StepKind::Clear);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->fullRows.Count(), 1);
    EXPECT_EQ(clear->combo, 1);
    EXPECT_EQ(clear->ratio, 1);
    EXPECT_EQ(clear->points, 8); // 1 point per cell, eight cells, no combo
    EXPECT_EQ(model.score, 8);
    EXPECT_EQ(out.rowsCleared, 1);
    // After the move's rest one push; the stack is then below the row target, so more follow.
    EXPECT_GE(Count(StepKind::Push), 1);
    const Step& last = out.steps.back();
    EXPECT_EQ(last.kind, StepKind::Rest);
    EXPECT_TRUE(last.isHint);
    EXPECT_GE(last.highest, model.CountLine());
}

TEST_F(ModelFixture, AfterTheTutorialClearsScoreFromTheSecondNewRowOn) {
    struct Case {
        bool isHaveTut;
        int spawnAfterTut, points;
    };
    // The same clear as above: eight cells at one point each, once the lock is off.
    for (const Case c : {Case{true, 0, 0}, Case{true, 1, 0}, Case{true, 2, 8}, Case{false, 0, 8}}) {
        SCOPED_TRACE(::testing::Message() << "locked " << c.isHaveTut << ", rows since " << c.spawnAfterTut);
        Lay({{3, 0, 0, 0}, {2, 0, 4, 1}, {0, 1, 0, 2}});
        model.tutorial.IsHaveTut = c.isHaveTut;
        model.tutorial.spawnAfterTut = c.spawnAfterTut;
        ASSERT_TRUE(model.Apply({1, 0, 7}, out));
        const Step* clear = First(StepKind::Clear);
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(clear->points, c.points) << "the move's own clear";
    }
}

TEST_F(ModelFixture, TwoFullRowsInOnePassDoubleEveryBrick) {
    Lay({{3, 0, 0, 0}, {3, 0, 4, 0}, {1, 1, 0, 1}, {1, 1, 2, 1}, {3, 1, 4, 1}, {0, 2, 0, 2}});
    model.Pass(false, out);
    const Step* clear = First(StepKind::Clear);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->fullRows.Count(), 2);
    EXPECT_EQ(clear->combo, 2);
    EXPECT_EQ(clear->points, 16 * 2); // sixteen cells at 1 point, times the combo 2
    // The brick of row 2 falls onto the emptied board in the next settle pass.
    EXPECT_EQ(model.Bricks().size() >= 1, true);
}

TEST_F(ModelFixture, ACascadeRaisesTheComboInTheNextPass) {
    // Row 0 misses column 7, row 1 misses column 0. Sliding the brick on row 2 over column 7 fills
    // row 0; the clear drops row 1 onto row 0 and the brick above it into the gap at column 0.
    Lay({{3, 0, 0, 0}, {2, 0, 4, 0}, {3, 1, 1, 1}, {2, 1, 5, 1}, {0, 2, 0, 2}, {0, 2, 3, 3}});
    ASSERT_TRUE(model.Apply({2, 3, 7}, out));
    std::vector<int> combos;
    for (const Step& s : out.steps) {
        if (s.kind == StepKind::Clear) {
            combos.push_back(s.combo);
        }
    }
    ASSERT_GE(combos.size(), 2u);
    EXPECT_EQ(combos[0], 1);
    EXPECT_EQ(combos[1], 2);
    // The second pass's bricks score double: 8 cells x ratio 1 x combo 2.
    const Step* second = nullptr;
    for (const Step& s : out.steps) {
        if (s.kind == StepKind::Clear && s.combo == 2) {
            second = &s;
            break;
        }
    }
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->points, 16);
}

TEST_F(ModelFixture, ComboStopsAtTen) {
    Lay({{3, 0, 0, 0}, {2, 0, 4, 0}, {0, 1, 0, 1}});
    model.combo = 9;
    model.isPlayContinue = true;
    // The pick resets the combo, so a combo carried in is only kept by a push or a continue.
    ASSERT_TRUE(model.Apply({1, 0, 7}, out));
    EXPECT_EQ(First(StepKind::Clear)->combo, 1);
    EXPECT_FALSE(model.isPlayContinue);
    Lay({{3, 0, 0, 0}, {3, 0, 4, 0}});
    model.combo = 10;
    model.Pass(false, out);
    EXPECT_EQ(First(StepKind::Clear)->combo, 10);
}

TEST_F(ModelFixture, ElectroInAFullRowTakesAboveAndBelowButNotItsRowNeighbours) {
    // Row 1 is full; its electro brick (cols 2-3) takes the overlapping bricks of rows 0 and 2 but
    // not the row-0 brick at col 6 or the row-2 brick at col 5.
    Lay({{3, 0, 0, 0}, {0, 0, 6, 0}, {1, 1, 0, 1}, {1, 1, 2, kElectroColor}, {3, 1, 4, 1}, {0, 2, 3, 2}, {0, 2, 5, 3}});
    model.Pass(false, out);
    const Step* clear = First(StepKind::Clear);
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isHaveBrickElectro);
    std::vector<int> removed;
    for (int i = clear->removals.begin; i < clear->removals.end; ++i) {
        removed.push_back(out.removals[size_t(i)].id);
    }
    std::sort(removed.begin(), removed.end());
    // Row 1 (ids 3, 4, 5), the row-0 brick under cols 2-3 (id 1), the row-2 brick over col 3 (id 6);
    // the row-0 brick at col 6 (id 2) and the row-2 brick at col 5 (id 7) stay.
    EXPECT_EQ(removed, (std::vector<int>{1, 3, 4, 5, 6}));
    // Lightnings: the electro brick and the two it reached.
    EXPECT_EQ(clear->lightnings.Count(), 3);
}

TEST_F(ModelFixture, AChainedElectroTakesItsTouchingNeighbours) {
    // Row 0 full with an electro brick at cols 2-3; above it on row 1 a second electro at col 3
    // with touching neighbours at cols 2 and 4 and a protected one at col 6.
    Lay({{1, 0, 0, 0},
         {1, 0, 2, kElectroColor},
         {3, 0, 4, 0},
         {0, 1, 2, 1},
         {0, 1, 3, kElectroColor},
         {0, 1, 4, 2},
         {0, 1, 6, 3}});
    model.Pass(false, out);
    const Step* clear = First(StepKind::Clear);
    ASSERT_NE(clear, nullptr);
    std::vector<int> removed;
    for (int i = clear->removals.begin; i < clear->removals.end; ++i) {
        removed.push_back(out.removals[size_t(i)].id);
    }
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ModelFixture, ContinueMarksWithoutLightningsAndKeepsTheCombo) {
    Lay({{1, 0, 0, 0}, {1, 0, 2, kElectroColor}, {0, 1, 2, 1}, {0, 9, 0, 2}});
    model.combo = 3;
    model.ClearRows({0, 9, 4, 5, 6}, out);
    ASSERT_FALSE(out.steps.empty());
    const Step& clear = out.steps[0];
    EXPECT_EQ(clear.kind, StepKind::Clear);
    EXPECT_TRUE(clear.lightnings.Empty());
    EXPECT_EQ(clear.removals.Count(), 4);
    EXPECT_EQ(clear.points, 1 * (2 + 2 + 1 + 1) * 3);
    EXPECT_TRUE(model.isPlayContinue);
}

TEST_F(ModelFixture, TheTopRowAtRestEndsTheGameWithoutAPushAndAContinueTakesItUpAgain) {
    Lay({{0, 9, 0, 0},
         {0, 8, 0, 1},
         {0, 7, 0, 1},
         {0, 6, 0, 1},
         {0, 5, 0, 1},
         {0, 4, 0, 1},
         {0, 3, 0, 1},
         {0, 2, 0, 1},
         {0, 1, 0, 1},
         {0, 0, 0, 1},
         {0, 0, 3, 2}});
    ASSERT_TRUE(model.Apply({0, 3, 5}, out));
    EXPECT_TRUE(out.isGameOver);
    EXPECT_TRUE(model.isGameOver);
    EXPECT_EQ(Count(StepKind::Push), 0);
    EXPECT_FALSE(model.Apply({0, 5, 4}, out));
    // The continue clears the top rows: the same model plays on.
    model.ClearRows({9, 8, 7, 6, 5}, out);
    EXPECT_FALSE(model.isGameOver);
    EXPECT_FALSE(out.isGameOver);
    EXPECT_TRUE(model.Apply({0, 5, 4}, out));
}

TEST_F(ModelFixture, WithoutARandomSourceTheRowTargetPushesOnlyRowsThatBringBricks) {
    // Below the row target, a push with no preview row and no generator would lift the board and
    // its settle would drop it back, again and again.
    Lay({{0, 0, 0, 0}, {0, 0, 3, 1}, {1, -1, 5, 2}});
    model.SetRandom(nullptr);
    ASSERT_TRUE(model.Apply({0, 3, 4}, out));
    EXPECT_EQ(Count(StepKind::Push), 1) << "the move's push brings the preview row, then the board rests";
    ASSERT_EQ(out.steps.back().kind, StepKind::Rest);
    EXPECT_EQ(out.steps.back().pushes, 0);
    EXPECT_TRUE(out.steps.back().isHint);
    EXPECT_EQ(model.Bricks().size(), 3u);
    EXPECT_EQ(model.RowBits(0), SpanBits(0, 0) | SpanBits(4, 0) | SpanBits(5, 1));
    // A push asked for on that board lifts it once; the board it settles back to rests.
    model.Push(out);
    EXPECT_EQ(Count(StepKind::Push), 1);
    EXPECT_EQ(out.steps.back().pushes, 0);
    EXPECT_EQ(model.RowBits(0), SpanBits(0, 0) | SpanBits(4, 0) | SpanBits(5, 1));
}

TEST_F(ModelFixture, OneRowBelowTheTopTurnsTheWarningOnAndStillPushes) {
    Lay({{0, 8, 0, 0},
         {0, 7, 0, 1},
         {0, 6, 0, 1},
         {0, 5, 0, 1},
         {0, 4, 0, 1},
         {0, 3, 0, 1},
         {0, 2, 0, 1},
         {0, 1, 0, 1},
         {0, 0, 0, 1},
         {0, 0, 3, 2},
         {0, -1, 0, 3}});
    ASSERT_TRUE(model.Apply({0, 3, 5}, out));
    const Step* rest = First(StepKind::Rest);
    ASSERT_NE(rest, nullptr);
    EXPECT_TRUE(rest->isWarning);
    EXPECT_EQ(rest->pushes, 1);
    // That push lifts the tower onto the top row: the next rest ends the game.
    EXPECT_TRUE(out.isGameOver);
}

TEST_F(ModelFixture, PushesBringThePreviewRowAndGenerateTheNextOne) {
    Lay({{1, 0, 0, 0}, {0, 1, 0, 1}, {2, -1, 3, 2}});
    model.Push(out);
    const Step& push = out.steps[0];
    ASSERT_EQ(push.kind, StepKind::Push);
    EXPECT_EQ(push.entering.Count(), 1);
    EXPECT_EQ(push.source, RowSource::Generator);
    EXPECT_FALSE(push.generated.Empty());
    for (int i = push.generated.begin; i < push.generated.end; ++i) {
        const NewBrick& nb = out.generated[size_t(i)];
        EXPECT_GE(nb.id, 1000);
        EXPECT_LE(nb.colStart + nb.size, 7);
    }
    EXPECT_EQ(out.ids[size_t(push.entering.begin)], 3);
    // The settle after the lift drops the bricks of rows 1 and 2 onto the entered row.
    const Step& settle = out.steps[1];
    ASSERT_EQ(settle.kind, StepKind::Settle);
    EXPECT_EQ(settle.falls.Count(), 2);
}

TEST_F(ModelFixture, TheSameSeedGivesTheSameGame) {
    auto play = [this](uint32_t seed) {
        SeededRandom r{seed};
        Lay({{1, 0, 0, 0}, {0, 0, 5, 1}});
        model.SetRandom(&r);
        model.Push(out);
        std::vector<std::tuple<int, int, int, int>> state;
        for (int move = 0; move < 30 && !model.isGameOver; ++move) {
            for (const Brick& b : model.Bricks()) {
                if (b.row < 0) {
                    continue;
                }
                const DragLimits l = model.GetDragLimits(b);
                const int to = l.colMin + (move % (l.colMax - l.colMin + 1));
                if (model.Apply({b.row, b.colStart, to}, out)) {
                    break;
                }
            }
        }
        for (const Brick& b : model.Bricks()) {
            state.emplace_back(b.size, b.row, b.colStart, b.color);
        }
        state.emplace_back(model.score, model.combo, model.playStep, model.isGameOver);
        return state;
    };
    EXPECT_EQ(play(11), play(11));
    EXPECT_NE(play(11), play(12));
}

TEST_F(ModelFixture, LandingRowIsAboveTheHighestSupportUnderAnyOfItsColumns) {
    struct Case {
        const char* name;
        std::initializer_list<B> bricks;
        int index;
        int landing;
    };
    const Case cases[] = {
        {"empty columns all the way down", {{1, 5, 3, 0}}, 0, 0},
        {"a brick under one of its columns", {{0, 2, 4, 0}, {1, 5, 3, 0}}, 1, 3},
        {"directly on a brick", {{0, 4, 4, 0}, {1, 5, 3, 0}}, 1, 5},
        {"row 0 stays", {{2, 0, 0, 0}}, 0, 0},
        {"the preview row stays", {{2, -1, 0, 0}}, 0, -1},
        {"highest support wins", {{0, 1, 3, 0}, {0, 3, 4, 0}, {1, 6, 3, 0}}, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lay(c.bricks);
        EXPECT_EQ(model.LandingRow(model.Bricks()[size_t(c.index)]), c.landing);
    }
}

TEST_F(ModelFixture, ThresholdsWalkPerLevelAndLevelsOutsideOneAndTwoTakeTheFirstTables) {
    config.scoreThresholds = {std::vector<int>{10}, std::vector<int>{50, 100, 200}, std::vector<int>{}};
    config.rowThresholds = {std::vector<int>{}, std::vector<int>{50, 100, 200}, std::vector<int>{1000}};
    struct Case {
        int level, score, ratio, countLine;
    };
    // A threshold equal to the score does not stop the walk; past every threshold 21 and 5.
    const Case cases[] = {{1, 0, 1, 1},     {1, 100, 3, 3}, {1, 200, 21, 5}, {2, 999, 21, 1},
                          {2, 5000, 21, 5}, {9, 5, 1, 5},   {-1, 10, 21, 5}};
    for (const Case& c : cases) {
        model.level = c.level;
        model.score = c.score;
        EXPECT_EQ(model.RatioScore(), c.ratio) << "level " << c.level << " score " << c.score;
        EXPECT_EQ(model.CountLine(), c.countLine) << "level " << c.level << " score " << c.score;
    }
}

TEST_F(ModelFixture, MarkingARowRunsItsElectroChainAndRemovesNothing) {
    // A stack of electro bricks takes the column up to the brick over it, and the chain of a row-0
    // brick never reaches the preview row.
    Lay({{0, 0, 0, kElectroColor},
         {0, 1, 0, kElectroColor},
         {0, 2, 0, kElectroColor},
         {1, 3, 0, 0},
         {0, 3, 2, 0},
         {3, -1, 0, 1}});
    model.MarkRows({0}, out);
    ASSERT_EQ(out.steps.size(), 1u);
    const Step& step = out.steps[0];
    EXPECT_EQ(step.kind, StepKind::Clear);
    EXPECT_TRUE(step.isHaveBrickElectro);
    std::vector<int> marked(out.ids.begin() + step.marked.begin, out.ids.begin() + step.marked.end);
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, (std::vector<int>{1, 2, 3, 4}));
    // One as each electro brick starts its chain, one on each brick a chain takes.
    EXPECT_EQ(step.lightnings.Count(), 3 + 3);
    EXPECT_TRUE(step.removals.Empty());
    EXPECT_EQ(model.Bricks().size(), 6u);
    EXPECT_EQ(model.score, 0);
}

TEST_F(ModelFixture, ABrickPastTheRightEdgeIsRefusedWithoutOverflow) {
    Lay({});
    const std::string fault = model.IsValidBrick({1, 3, 0, std::numeric_limits<int>::max(), 0, 0, false});
    EXPECT_EQ(fault, "columns 2147483647..2147483650 leave the board");
    EXPECT_NE(model.IsValidBrick({1, 1, 0, 7, 0, 0, false}), "");
    EXPECT_EQ(model.IsValidBrick({1, 1, 0, 6, 0, 0, false}), "");
}

TEST_F(ModelFixture, PushLiftsEveryBrickOneRow) {
    Lay({{1, 0, 0, 0}, {0, 1, 0, 1}, {2, -1, 3, 2}});
    model.Push(out);
    const Step* push = First(StepKind::Push);
    ASSERT_NE(push, nullptr);
    ASSERT_EQ(push->lifts.Count(), 3);
    for (int i = push->lifts.begin; i < push->lifts.end; ++i) {
        const Fall& lift = out.falls[size_t(i)];
        EXPECT_EQ(lift.toRow, lift.fromRow + 1) << "brick " << lift.id;
        EXPECT_EQ(lift.playStep, push->playStep);
    }
    EXPECT_EQ(out.falls[size_t(push->lifts.begin) + 2].fromRow, kPreviewRow);
}

/// Always the same index into what is left: its first or its last entry.
class EdgeRandom final : public IRandom {
public:
    explicit EdgeRandom(bool isLast) : m_IsLast(isLast) {}
    int Range(int minInclusive, int maxExclusive) override { return m_IsLast ? maxExclusive - 1 : minInclusive; }
    float Range(float minInclusive, float) override { return minInclusive; }

private:
    bool m_IsLast;
};

TEST_F(ModelFixture, AContinueDrawsDistinctRowsOneByOneFromThoseLeft) {
    Lay({{0, 0, 0, 0}});
    EdgeRandom first{false};
    EdgeRandom last{true};
    EXPECT_EQ(model.ContinueRows(kContinueRows, first), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(model.ContinueRows(kContinueRows, last), (std::vector<int>{9, 8, 7, 6, 5}));
    EXPECT_EQ(model.ContinueRows(12, first).size(), 10u) << "no more rows than the board has";
}

} // namespace
} // namespace KeloPuzzle::Rules
