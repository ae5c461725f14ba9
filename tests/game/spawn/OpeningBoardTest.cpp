// The opening board of a new game through the real scene: two board rows, a preview row with its
// sub-bricks, the same board for the same seed.
#include <gtest/gtest.h>

#include "game/core/Components.h"
#include "game/spawn/SpawnController.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;
using KeloPuzzle::testing::BrickSpec;
using KeloPuzzle::testing::GameHarness;

TEST(OpeningBoard, TwoRowsAndAPreviewRowWithItsSubBricks) {
    GameHarness game(7);
    ASSERT_TRUE(game.RunUntilRest());
    std::cerr << game.GridText();
    EXPECT_FALSE(game.Row(0).empty());
    EXPECT_FALSE(game.Row(1).empty());
    EXPECT_FALSE(game.Row(-1).empty());
    EXPECT_TRUE(game.Row(2).empty());
    EXPECT_EQ(game.SpawnCtl().ListSubBrick().size(), game.Row(-1).size());
    game.SavePng("/tmp/tilewise-opening.png");
}
