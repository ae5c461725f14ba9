// The row generator through the running scene: pattern choice by score, padding and shuffle,
// colours and the one electro brick per row, with scripted draws where the draw is the point.
#include <deque>
#include <set>

#include <gtest/gtest.h>

#include "engine/platform/Random.h"
#include "game/board/BoardState.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/RandomHelper.h"
#include "game/spawn/SpawnController.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;
using KeloPuzzle::testing::BrickSpec;
using KeloPuzzle::testing::GameHarness;

namespace {

/// Draws from lists, recording the integer ranges asked for. Past its lists: the lowest integer
/// and a float roll of 100 (never electro).
struct ScriptedRandom : IRandomSource {
    // Handed out front first and exactly as listed, with no check against the range asked for, so
    // a script must follow the order of the generator's draws.
    std::deque<int> Ints;
    std::deque<float> Floats;
    std::vector<std::pair<int, int>> IntRanges;
    int Range(int minInclusive, int maxExclusive) override {
        // Recorded before the list is looked at, so draws past the script show up too.
        IntRanges.emplace_back(minInclusive, maxExclusive);
        if (Ints.empty()) {
            return minInclusive;
        }
        const int v = Ints.front();
        Ints.pop_front();
        return v;
    }
    float Range(float, float maxInclusive) override {
        if (Floats.empty()) {
            return maxInclusive;
        }
        const float v = Floats.front();
        Floats.pop_front();
        return v;
    }
};

struct RowGenerator : ::testing::Test {
    GameHarness game{GameHarness::Options{9, false, {}}};
    ScriptedRandom script;
    // The harness has built its scene by now, so only draws made from here on come from the
    // script.
    void SetUp() override { RandomHelper::SetSource(&script); }
    // Detaches the script before the fixture's members are destroyed; it dies before the harness,
    // which is declared above it.
    void TearDown() override { RandomHelper::SetSource(nullptr); }
    // Bricks store their width less one, so size 2 counts as 3 columns. Sorting drops the shuffled
    // order and leaves only which widths the row has.
    std::vector<int> Widths(int row) const {
        std::vector<int> w;
        for (const BrickSpec& b : game.Row(row)) {
            w.push_back(b.size + 1);
        }
        std::sort(w.begin(), w.end());
        return w;
    }
};

// Twenty copies cover indices 0 to 19, so the row is the same whichever of them the score's window
// yields.
std::vector<std::vector<int>> Patterns(std::vector<int> pattern) {
    return std::vector<std::vector<int>>(20, pattern);
}

// Writes the table as nested lists with commas only between entries: {{4, 3}, {1}} becomes
// [[4,3],[1]].
std::string TableText(const std::vector<std::vector<int>>& table) {
    std::string s = "[";
    for (size_t i = 0; i < table.size(); ++i) {
        s += i ? ",[" : "[";
        for (size_t j = 0; j < table[i].size(); ++j) {
            if (j) {
                s += ',';
            }
            s += std::to_string(table[i][j]);
        }
        s += "]";
    }
    return s + "]";
}

} // namespace

TEST_F(RowGenerator, PatternIndexIsDrawnFromTheScoresWindowOnLevelOne) {
    struct Case {
        int score;
        int low, high;
    };
    for (const Case& c : {Case{0, 2, 6}, Case{2100, 13, 19}}) {
        SCOPED_TRACE(c.score);
        Systems::Brick().RemoveAllbrick();
        BoardState::Of().SetScore(c.score, 0);
        script.IntRanges.clear();
        // Scripts only the pattern draw, at the top of its window: 6 for score 0, where the range
        // asked for is 2 to 7 with 7 left out. Later integer draws fall back to their lowest
        // value.
        script.Ints = {c.high};
        game.SpawnCtl().SpawnNewRow(-1);
        ASSERT_FALSE(script.IntRanges.empty());
        EXPECT_EQ(script.IntRanges.front(), std::make_pair(c.low, c.high + 1)) << "both ends included";
        std::vector<int> expected = game.SpawnCtl().SpawnTable()[size_t(c.high)];
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Widths(-1), expected) << "the row is the drawn pattern";
    }
}

TEST_F(RowGenerator, EveryRowGetsAtMostOneElectroBrickAndARollEqualToTheChanceMakesOne) {
    // Pattern 2 of the shipped table is [1, 1, 1]: three bricks. Every roll is 0 (below 10).
    script.Ints = {2};
    // A low roll for each brick, so only the limit per row can keep a second one from turning
    // electro.
    script.Floats = {0.0f, 0.0f, 0.0f};
    game.SpawnCtl().SpawnNewRow(-1);
    int electro = 0;
    for (const BrickSpec& b : game.Row(-1)) {
        electro += b.color == 5;
    }
    EXPECT_EQ(game.Row(-1).size(), 3u);
    EXPECT_EQ(electro, 1);

    struct Case {
        float roll;
        bool electro;
    };
    for (const Case& c : {Case{10.0f, true}, Case{10.001f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.roll);
        Systems::Brick().RemoveAllbrick();
        script.Ints = {2};
        // Replaces any rolls left from before. Once this one is used up, further rolls give 100
        // and cannot make an electro brick.
        script.Floats = {c.roll};
        game.SpawnCtl().SpawnNewRow(-1);
        // The first roll goes to the leftmost brick.
        EXPECT_EQ(game.Row(-1).front().color == 5, c.electro);
    }
}

TEST_F(RowGenerator, ColoursAreTheFiveOrdinaryOnesOutsideTheElectroDraw) {
    // Three bricks of width 1 and five gaps make eight entries, whose shuffle takes seven draws.
    // With no float scripted no brick turns electro, so all three take a colour draw.
    script.Ints = {2, /*shuffle*/ 1, 2, 3, 4, 5, 6, 7, /*colours*/ 4, 0, 3};
    game.SpawnCtl().SpawnNewRow(-1);
    std::multiset<int> colours;
    for (const BrickSpec& b : game.Row(-1)) {
        colours.insert(b.color);
    }
    EXPECT_EQ(colours, (std::multiset<int>{0, 3, 4}));
    // The colour draws ask for 0..4.
    EXPECT_EQ(std::count(script.IntRanges.begin(), script.IntRanges.end(), std::make_pair(0, 5)), 3);
}

TEST(RowShuffle, EveryEntryLeavesItsPlace) {
    RandomHelper::SetSource(nullptr);
    // Starts at two because a lone entry has nowhere to go.
    for (int n = 2; n <= 8; ++n) {
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            engine::Random::Seed(seed);
            std::vector<SpawnController::VirtualBrick> bricks;
            for (int i = 0; i < n; ++i) {
                // The size doubles as a label: entry i carries i + 1, so finding i + 1 at index i
                // afterwards means it stayed.
                bricks.push_back({i + 1, false});
            }
            SpawnController::RandomBrickOrder(bricks);
            for (int i = 0; i < n; ++i) {
                ASSERT_NE(bricks[size_t(i)].size, i + 1) << "n " << n << " seed " << seed;
            }
        }
    }
}

TEST(RowPadding, GapsFillTheBoardWidth) {
    // Widths 3 and 1 take 4 of the 8 columns; the other 4 become gaps one column wide, giving 2 +
    // 4 = 6 entries with the bricks first.
    const auto padded = SpawnController::CreateVirtualBricks({3, 1}, 8);
    ASSERT_EQ(padded.size(), 6u);
    EXPECT_EQ(padded[0].size, 3);
    EXPECT_FALSE(padded[0].isEmpty);
    EXPECT_FALSE(padded[1].isEmpty);
    for (size_t i = 2; i < padded.size(); ++i) {
        EXPECT_TRUE(padded[i].isEmpty);
        EXPECT_EQ(padded[i].size, 1);
    }
    EXPECT_EQ(SpawnController::CreateVirtualBricks({4, 4}, 8).size(), 2u);
}

TEST(RowGeneratorTables, ASingleBrickNeverStartsAtColumnZero) {
    GameHarness game{
        GameHarness::Options{21, false, [](GameDataFiles& d) { d.Spawn.dataSpawn = TableText(Patterns({3})); }}};
    std::set<int> starts;
    for (int i = 0; i < 300; ++i) {
        game.SpawnCtl().SpawnNewRow(-1);
        const std::vector<BrickSpec> row = game.Row(-1);
        ASSERT_EQ(row.size(), 1u);
        starts.insert(row.front().colStart);
        Systems::Brick().RemoveAllbrick();
    }
    EXPECT_EQ(starts.count(0), 0u);
    // The brick of width 3 leads five gaps until the shuffle moves it off index 0. As each gap is
    // one column wide, its index is also its start column, at most 5, where it covers columns 5 to
    // 7.
    EXPECT_EQ(starts, (std::set<int>{1, 2, 3, 4, 5})) << "every other start is reached";
}

TEST(RowGeneratorTables, APatternAsWideAsTheBoardLeavesNoGap) {
    GameHarness game{GameHarness::Options{4, false, [](GameDataFiles& d) {
                                              d.Spawn.dataSpawn = TableText(Patterns({4, 3, 1}));
                                          }}};
    for (int i = 0; i < 20; ++i) {
        game.SpawnCtl().SpawnNewRow(0);
        // A line is eight cells and a newline, so offset 81 skips nine lines and leaves row 0, the
        // last one.
        EXPECT_EQ(game.GridText().substr(9 * 9), "########\n");
        Systems::Brick().RemoveAllbrick();
    }
}
