// The bot's policy on literal boards: the hint's move when one fills a row, else a move that leaves
// the lowest stack, equal moves drawn from the seed (the same seed, the same choice), no move on a
// board with nothing to slide, and the continue answered both ways.
#include "game/rules/BotPolicy.h"

#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/rules/LayBricks.h"

namespace KeloPuzzle::Rules {
namespace {

using Rules::testing::B;

class PolicyFixture : public ::testing::Test {
protected:
    Config config = [] {
        Config c;
        c.width = 8;
        c.height = 10;
        return c;
    }();
    BoardModel model{config};

    void Lay(std::initializer_list<B> bricks) { Rules::testing::LayBricks(model, bricks); }
};

std::tuple<int, int, int> Key(const Move& m) {
    return {m.row, m.colStart, m.to};
}

TEST_F(PolicyFixture, TakesTheHintsMoveWhenOneFillsARow) {
    // Row 0: 0..4 taken; the brick on row 1 at 2..4 slides to 5 and fills it. Dropping the top of
    // the tower on column 0 into the gap would leave a lower stack, but a full row comes first.
    Lay({{2, 0, 0}, {1, 0, 3}, {2, 1, 2}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}});
    BotPolicy policy(7);
    const std::optional<Move> move = policy.Choose(model);
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(Key(*move), Key(Move{1, 2, 5}));
}

TEST_F(PolicyFixture, WithoutAFillingMoveItLowersTheStackAndDrawsAmongEqualMoves) {
    // Row 0 has holes at 3, 4 and 7 (no slide fills it); a tower of two stands on column 0. Taking
    // either tower brick into a hole, or sliding the brick under the tower away so the tower drops
    // by one, leaves the stack one row high; anything else leaves it at two.
    Lay({{2, 0, 0}, {1, 0, 5}, {0, 1, 0}, {0, 2, 0}});
    const std::set<std::tuple<int, int, int>> lowest = {{1, 0, 3}, {1, 0, 4}, {1, 0, 7}, {2, 0, 3},
                                                        {2, 0, 4}, {2, 0, 7}, {0, 0, 1}, {0, 0, 2}};
    std::set<std::tuple<int, int, int>> chosen;
    for (uint64_t seed = 0; seed < 24; ++seed) {
        BotPolicy policy(seed);
        const std::optional<Move> move = policy.Choose(model);
        ASSERT_TRUE(move.has_value());
        EXPECT_EQ(lowest.count(Key(*move)), 1u) << "seed " << seed << ": " << move->row << "," << move->to;
        chosen.insert(Key(*move));
        BotPolicy again(seed);
        EXPECT_EQ(Key(*again.Choose(model)), Key(*move)) << "seed " << seed << " chooses the same again";
    }
    EXPECT_GT(chosen.size(), 2u) << "equal moves are drawn, not always the first";
}

TEST_F(PolicyFixture, ABoardWithNothingToSlideHasNoMove) {
    Lay({{3, -1, 0}, {3, -1, 4}});
    EXPECT_FALSE(BotPolicy(1).Choose(model).has_value());
    // A full-width brick row cannot slide either.
    Lay({{3, 0, 0}, {3, 0, 4}, {3, -1, 0}});
    EXPECT_FALSE(BotPolicy(1).Choose(model).has_value());
}

TEST(BotPolicy, TakesAboutHalfTheContinuesOffered) {
    BotPolicy policy(3);
    int taken = 0;
    for (int i = 0; i < 400; ++i) {
        taken += policy.TakesContinue() ? 1 : 0;
    }
    EXPECT_GT(taken, 150);
    EXPECT_LT(taken, 250);
}

} // namespace
} // namespace KeloPuzzle::Rules
