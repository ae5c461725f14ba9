// Creating bricks, their sub-bricks and effects, the pools, and rebuilding a saved board.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/board/BoardController.h"
#include "game/board/BoardState.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/PrefabHelper.h"
#include "game/spawn/SpawnController.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;
using KeloPuzzle::testing::BrickSpec;
using KeloPuzzle::testing::GameHarness;

namespace {

// Checks how bricks come to exist, one at a time through SpawnBrickNew or as a whole list through
// BuildBoard and SpawnBrickData. Each test starts from its own harness, lays bricks and reads the
// result from several sides: the Brick component that BrickAt finds, the grid text, the pools, the
// log and the rules' board in BoardState. Mind the argument orders: SpawnBrickNew and BrickSpec
// take size, column, row, colour, while BrickSave takes size, row, column, colour. A size of n
// covers n + 1 cells.
struct BrickCreation : ::testing::Test {
    // Has to stay above spawn: members are initialised in the order they are declared, and spawn
    // takes its reference from this harness.
    GameHarness game{GameHarness::Options{2, false, {}}};
    const Component::Board& board = Components::Board();
    SpawnController& spawn = game.SpawnCtl();
};

} // namespace

TEST_F(BrickCreation, ABoardBrickIsPlacedScaledAndOccupiesItsCells) {
    spawn.SpawnBrickNew(2, 3, 4, 1, true);
    Component::Brick* b = game.BrickAt(4, 3);
    ASSERT_NE(b, nullptr);
    // The instance ID of the object doubles as the brick's ID, and BoardState is asked with the
    // same number below.
    EXPECT_EQ(b->id, b->obj->InstanceId());
    EXPECT_EQ(b->size, 2);
    EXPECT_FALSE(BoardState::Of().Find(b->id)->IsElectro());
    EXPECT_FALSE(b->isDestroy);
    EXPECT_EQ(b->playStep, Components::GamePlay().playStep);
    EXPECT_TRUE(b->obj->ActiveSelf());
    EXPECT_TRUE(b->obj->GetComponent<engine::BoxCollider2D>()->Enabled);
    EXPECT_EQ(b->obj->Tag(), "Brick");
    EXPECT_EQ(b->sprBrick->SortingLayerName, "Brick");
    EXPECT_EQ(b->sprBrick->SortingOrder, 4);
    EXPECT_EQ(b->sprBrick->Mask, engine::MaskInteraction::VisibleInsideMask);
    EXPECT_EQ(b->sprBrick->Sprite, Systems::Brick().GetBrickSprite(2, 1));
    EXPECT_FALSE(b->sprDead->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(b->transform->LocalScale().x, board.brickScale);
    // Size 2 from column 3 covers columns 3 to 5, so the brick's centre lies halfway between those
    // two end cells.
    EXPECT_FLOAT_EQ(b->pos.x, (board.posGrid(4, 3).x + board.posGrid(4, 5).x) * 0.5f);
    EXPECT_FLOAT_EQ(b->pos.y, board.posGrid(4, 3).y);
    // The marker sits on the centre of the first cell.
    EXPECT_NEAR(b->posColStart->Position().x, board.posGrid(4, 3).x, 1e-4f);
    // The text runs from the top row down, 9 characters a row with its line break. Rows 9 to 5
    // come first, so row 4 starts at character 45.
    EXPECT_EQ(game.GridText().substr(9 * 5, 9), "...###..\n");
}

// Row -1 is the preview row. The brick exists there and BrickAt finds it, but its object stays
// inactive and a separate sub-brick object is shown for it.
TEST_F(BrickCreation, APreviewBrickWaitsHiddenMarksNothingAndShowsASubBrick) {
    const std::string empty = game.GridText();
    spawn.SpawnBrickNew(1, 5, -1, 2, true);
    EXPECT_EQ(game.GridText(), empty);
    Component::Brick* b = game.BrickAt(-1, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->obj->ActiveSelf());
    EXPECT_FLOAT_EQ(b->pos.y, board.posSubBrick[5].y);
    ASSERT_EQ(spawn.ListSubBrick().size(), 1u);
    const engine::Transform& sub = spawn.ListSubBrick().front()->GetTransform();
    // Size 1 from column 5 covers columns 5 and 6, so the sub-brick is centred between them. It
    // takes its place from posSubBrickBot, while the hidden brick itself sits at the height of
    // posSubBrick.
    EXPECT_FLOAT_EQ(sub.Position().x, (board.posSubBrickBot[5].x + board.posSubBrickBot[6].x) * 0.5f);
    EXPECT_FLOAT_EQ(sub.Position().y, board.posSubBrickBot[5].y);
    EXPECT_FLOAT_EQ(sub.LocalScale().x, board.brickScale);
}

// Size 3 from column 2 covers columns 2 to 5, hence four effects, with effect i over column 2 + i.
// Colour 5 gives an electro brick here, where colour 1 in the first test does not.
TEST_F(BrickCreation, ALargeElectroBrickCarriesOneEffectPerColumn) {
    spawn.SpawnBrickNew(3, 2, 0, 5, true);
    Component::Brick* b = game.BrickAt(0, 2);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(BoardState::Of().Find(b->id), nullptr);
    EXPECT_TRUE(BoardState::Of().Find(b->id)->IsElectro());
    ASSERT_EQ(b->effects.size(), 4u);
    ASSERT_EQ(b->effectsPos.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* fx = b->effects[size_t(i)];
        EXPECT_EQ(fx->GetTransform().Parent(), b->transform);
        EXPECT_NEAR(fx->GetTransform().Position().x, board.posGrid(0, 2 + i).x, 1e-4f);
        EXPECT_NEAR(fx->GetTransform().Position().y, b->pos.y, 1e-4f);
        // effectsPos holds each effect's offset from the brick under the same index, so the two
        // lists must stay in step.
        EXPECT_EQ(fx->GetTransform().LocalPosition(), b->effectsPos[size_t(i)]);
        // The effect is stored under the ID of its own object, not the brick's; the way back to
        // the brick is electroBrick.
        ASSERT_TRUE(Components::MapEffect().IsContain(fx->InstanceId()));
        const Component::Effect& e = Components::MapEffect().Get(fx->InstanceId());
        EXPECT_EQ(e.electroBrick, b);
        ASSERT_NE(e.particle, nullptr);
        EXPECT_TRUE(e.particle->IsPlaying());
    }
}

// A null template ends in a log line from SetUpPrefab and a null result from Clone, so callers of
// Clone have to expect null.
TEST_F(BrickCreation, MissingTemplatesAreLoggedAndCloneNothing) {
    engine::Log::Capture log;
    PrefabHelper::SetUpPrefab(nullptr, 5);
    EXPECT_TRUE(log.Contains("prefab is null"));
    EXPECT_EQ(PrefabHelper::Clone(nullptr), nullptr);
    // The templates that exist were prepared with their counts (the cells took 80 of the 50 grid
    // clones, so that pool grew).
    const PrefabsData& p = *Controllers::Get<PrefabsData>();
    engine::ObjectPool& pool = engine::ObjectPool::Get();
    // This test lays no brick, so the idle clones are still the full prepared count.
    EXPECT_EQ(pool.IdleCount(*p.brickSmall), 30);
    EXPECT_EQ(pool.IdleCount(*p.brickWide), 15);
    EXPECT_EQ(pool.IdleCount(*p.subBrickLarge), 10);
    EXPECT_EQ(pool.IdleCount(*p.expBrick[3]), 5);
    // Idle and spawned clones are added up because the board's cells hold theirs: 10 rows of 8
    // columns make 80.
    EXPECT_EQ(pool.IdleCount(*p.gridPrefab) + pool.SpawnedCount(*p.gridPrefab), 80);
}

TEST_F(BrickCreation, ASavedBoardIsRebuiltAndWarnsOneRowBelowTheTop) {
    ASSERT_TRUE(game.BuildBoard({{0, 0, 0, 0}, {1, 0, 1, 1}, {3, 4, 8, 5}, {2, 1, -1, 2}}));
    EXPECT_EQ(game.Bricks().size(), 4u);
    EXPECT_EQ(Components::GamePlay().gameStage, Component::GameStage::GAME_PLAYING);
    EXPECT_EQ(Components::GamePlay().gamePlayStage, Component::GamePlayStage::NONE);
    // Row 9 is the top, so the size 3 brick in row 8 is the one that turns the warning on.
    EXPECT_TRUE(game.BoardCtl().IsWarning());
    EXPECT_EQ(spawn.ListSubBrick().size(), 1u) << "the preview brick gets its sub-brick back";
    EXPECT_EQ(game.GridText().substr(0, 9 * 2), "........\n....####\n");
}

TEST_F(BrickCreation, AnyOtherHighestRowLeavesTheWarningAloneAndAnEmptyListStillStartsPlay) {
    // Put back to the opening stage, so that GAME_PLAYING below must come from building the empty
    // list.
    Components::GamePlay().gameStage = Component::GameStage::GAME_INIT;
    ASSERT_TRUE(game.BuildBoard({}));
    EXPECT_EQ(Components::GamePlay().gameStage, Component::GameStage::GAME_PLAYING);
    EXPECT_FALSE(game.BoardCtl().IsWarning());
    // Switched on by hand first, since a build that cleared the warning could not be told from one
    // that left it alone if it were already off.
    game.BoardCtl().SetWarning(true);
    ASSERT_TRUE(game.BuildBoard({{0, 0, 9, 0}}));
    EXPECT_TRUE(game.BoardCtl().IsWarning()) << "unchanged, not switched off";
}

TEST_F(BrickCreation, AnInvalidSavedBoardIsRefusedWhole) {
    struct Case {
        const char* name;
        BrickSave bad;
        const char* why;
    };
    // The last field is the part of the log line that names the reason. Size 2 from column 6 would
    // need columns 6 to 8, but the last column is 7. The entry {1, 2, 3, 0} covers columns 3 and 4
    // of row 2 and meets the valid brick that starts at column 4.
    const Case cases[] = {
        {"size 4", {4, 0, 0, 0}, "size 4"},
        {"size -1", {-1, 0, 0, 0}, "size -1"},
        {"row past the top", {0, 10, 0, 0}, "row 10"},
        {"row below the preview row", {0, -2, 0, 0}, "row -2"},
        {"past the right edge", {2, 0, 6, 0}, "columns 6..8"},
        {"negative column", {0, 0, -1, 0}, "columns -1..-1"},
        {"colour 6", {0, 0, 0, 6}, "colour 6"},
        {"colour -1", {0, 0, 0, -1}, "colour -1"},
        {"on the cell of another", {1, 2, 3, 0}, "cell [2,4]"},
        {"preview bricks overlapping", {1, -1, 0, 0}, "cell [-1,1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::Capture log;
        // The bad entry comes last, so the refusal must also cover the three valid ones ahead of
        // it. Some bad entries, such as size 4, also lie on cell [0,0] of the first brick, yet the
        // log must still name their own fault.
        std::vector<BrickSave> saves = {{0, 0, 0, 1}, {2, 2, 4, 3}, {0, -1, 1, 2}, c.bad};
        EXPECT_FALSE(spawn.SpawnBrickData(saves));
        EXPECT_TRUE(game.Bricks().empty()) << "nothing of the list is created";
        EXPECT_TRUE(BoardState::Of().Model().Bricks().empty()) << "nor laid on the rules' board";
        EXPECT_TRUE(log.Contains("saved board refused")) << log.Text();
        EXPECT_TRUE(log.Contains(c.why)) << log.Text();
    }
    EXPECT_EQ(game.GridText().find('#'), std::string::npos);
}

TEST_F(BrickCreation, BricksAreLaidOnlyOnCellsTheBoardLeavesFree) {
    ASSERT_TRUE(game.BuildBoard({{1, 2, 0, 1}, {0, 0, -1, 2}}));
    // Kept to show after both refusals that the bricks already on the board are untouched.
    const std::vector<BrickSpec> before = game.Bricks();
    engine::Log::Capture log;
    // A list whose second brick lies on one of the board's: refused whole.
    EXPECT_FALSE(spawn.SpawnBrickData({{0, 0, 5, 1}, {0, 0, 3, 1}}));
    // Column 3 is the second cell of the brick laid from column 2. The message counts entries from
    // 0, so the second one is brick 1.
    EXPECT_TRUE(log.Contains("saved board refused: brick 1: cell [0,3] is taken by another brick")) << log.Text();
    // One brick, as the tutorial lays its rows: refused, and no object is made.
    EXPECT_EQ(spawn.SpawnBrickNew(0, 0, -1, 3, false), 0);
    EXPECT_TRUE(log.Contains("brick refused: cell [-1,0] is taken by another brick")) << log.Text();
    EXPECT_EQ(game.Bricks(), before);
    EXPECT_EQ(BoardState::Of().Model().Bricks().size(), before.size());
    // A free cell takes it, in the rules and in the store alike.
    EXPECT_NE(spawn.SpawnBrickNew(0, 5, 0, 3, true), 0);
    EXPECT_EQ(game.Bricks().size(), before.size() + 1);
    EXPECT_EQ(BoardState::Of().ViewFault(), "");
}
