// The opening board of a new game through the real scene: two board rows, a preview row with its
// sub-bricks, and the same board for the same seed.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "game/core/Components.h"
#include "game/spawn/SpawnController.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;
using KeloPuzzle::testing::BrickSpec;
using KeloPuzzle::testing::GameHarness;

TEST(OpeningBoard, TwoRowsAndAPreviewRowWhoseSubBricksAreTheOnlyOnesShown) {
    GameHarness game(7);
    // Before the opening routine's one-frame wait is over, the first two generated rows are the
    // preview row and row 0, and only row 0's sub-bricks are shown.
    EXPECT_EQ(Components::GamePlay().gameStage, Component::GameStage::GAME_INIT);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(Components::GamePlay().gameStage, Component::GameStage::GAME_PLAYING);
    EXPECT_FALSE(game.Row(0).empty());
    EXPECT_FALSE(game.Row(1).empty());
    EXPECT_FALSE(game.Row(-1).empty());
    EXPECT_TRUE(game.Row(2).empty());
    const std::vector<engine::GameObject*>& subs = game.SpawnCtl().ListSubBrick();
    EXPECT_EQ(subs.size(), game.Row(-1).size());
    int shown = 0;
    for (int id : *Components::MapBrick().GetArrayObjID()) {
        shown += Components::MapBrick().Get(id).obj->ActiveSelf();
    }
    EXPECT_EQ(size_t(shown), game.Row(0).size() + game.Row(1).size());
    for (engine::GameObject* sub : subs) {
        EXPECT_TRUE(sub->ActiveSelf());
    }
}

TEST(OpeningBoard, TheSameSeedGivesTheSameBoard) {
    auto board = [](uint64_t seed) {
        GameHarness game(seed);
        EXPECT_TRUE(game.RunUntilRest());
        return game.Bricks();
    };
    const std::vector<BrickSpec> first = board(7);
    EXPECT_EQ(board(7), first);
    bool anyDiffers = false;
    for (uint64_t seed = 8; seed < 12 && !anyDiffers; ++seed) {
        anyDiffers = board(seed) != first;
    }
    EXPECT_TRUE(anyDiffers);
}
