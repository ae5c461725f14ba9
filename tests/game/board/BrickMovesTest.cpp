// The brick movements through the running scene: the settle pass, the push of a new row, the
// release glide, and the SPAWN_NEW_ROW event.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventController.h"
#include "game/spawn/SpawnController.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;
using KeloPuzzle::testing::BrickSpec;
using KeloPuzzle::testing::GameHarness;

namespace {

// One step of a 60 Hz scene. Advance steps with it, so a test can stop exactly one frame short of
// a duration by subtracting it.
constexpr float kFrame = 1.0f / 60.0f;

// googletest builds a new fixture for each test, so no bricks, stage or score carry over between
// them. A layout entry reads size, first column, row, colour; a brick of size n covers n + 1
// cells, and row -1 is the preview row.
struct BrickMoves : ::testing::Test {
    // Members are initialised in the order they are declared. The harness has to come first,
    // because the two references below read data that belongs to the running game.
    GameHarness game{GameHarness::Options{3, false, {}}};
    Component::Board& board = Components::Board();
    const EffectData& effects = *Controllers::Get<EffectData>();

    // Reads the height at column 0 and uses it for the whole row, so it relies on the cells of a
    // row sharing one y.
    float RowY(int row) const { return board.posGrid(row, 0).y; }
    float Y(const Component::Brick& b) const { return b.transform->Position().y; }
    /// Steps whole frames until at least `seconds` of game time passed.
    void Advance(float seconds) { game.StepSeconds(seconds, kFrame); }
    // Sorted, so that two snapshots compare equal whatever order the brick map lists its ids in.
    // Comparing ids shows that the same bricks moved, which comparing shapes could not.
    std::vector<int> Ids(int row) const {
        std::vector<int> ids;
        for (int id : *Components::MapBrick().GetArrayObjID()) {
            if (Components::MapBrick().Get(id).row == row) {
                ids.push_back(id);
            }
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Goes through the event hub and not straight to SpawnNewRow, so the checks that can refuse
    // the event take part in the test.
    void RaiseSpawnNewRow() {
        auto* hub = Controllers::Get<EventController>();
        hub->RaiseEvent(Controllers::Get<EventsList>()->SPAWN_NEW_ROW, EventParam(nullptr));
    }
};

} // namespace

TEST_F(BrickMoves, ATowerOverAGapFallsAsAWholeInOneFall) {
    // Column 1 is empty under a three-brick tower; the top brick is wide and straddles nothing.
    ASSERT_TRUE(game.BuildBoard({{0, 0, 0, 0}, {0, 2, 0, 1}, {0, 1, 2, 2}, {0, 1, 3, 3}, {1, 1, 4, 4}}));
    Component::Brick* a = game.BrickAt(2, 1);
    Component::Brick* b = game.BrickAt(3, 1);
    Component::Brick* c = game.BrickAt(4, 1);
    // UpdateNewPos writes the new rows at once, while the transforms travel there over the next
    // frames. The rows can therefore be checked before any time has passed.
    game.BrickCtl().UpdateNewPos(false);
    EXPECT_EQ(a->row, 0);
    EXPECT_EQ(b->row, 1);
    EXPECT_EQ(c->row, 2) << "it lands on the tower as it will be, not as it was";
    Advance(effects.FallDuration * 0.5f);
    // Each of the three drops two rows (2 to 0, 3 to 1, 4 to 2), so row + 2 is the height it
    // started from. Halfway through, each must be strictly between start and goal; falls played
    // one after another would leave some still at the start.
    for (const Component::Brick* brick : {a, b, c}) {
        EXPECT_LT(Y(*brick), RowY(brick->row + 2) - 1e-3f) << "all falls run together";
        EXPECT_GT(Y(*brick), RowY(brick->row) + 1e-3f);
    }
    Advance(effects.FallDuration * 0.5f);
    for (const Component::Brick* brick : {a, b, c}) {
        EXPECT_FLOAT_EQ(Y(*brick), RowY(brick->row));
    }
    // GridText prints the top row first, with eight cells and a line break per row. Skipping 9 * 6
    // characters drops rows 9 to 6 and leaves rows 3 to 0.
    EXPECT_EQ(game.GridText().substr(9 * 6), "........\n.##.....\n.#......\n###.....\n");
}

TEST_F(BrickMoves, TwoRowsDownInTheTimeOfOne) {
    ASSERT_TRUE(game.BuildBoard({{0, 5, 2, 0}, {0, 3, 1, 1}, {0, 3, 0, 2}}));
    Component::Brick* high = game.BrickAt(2, 5);
    game.BrickCtl().UpdateNewPos(false);
    EXPECT_EQ(high->row, 0);
    // The brick at column 5 drops from row 2 to row 0. One frame before FallDuration it is still
    // above its goal, and the last frame puts it there. If the time grew with the distance, it
    // would only be near row 1 by then.
    Advance(effects.FallDuration - kFrame);
    EXPECT_GT(Y(*high), RowY(0) + 1e-3f);
    Advance(kFrame);
    EXPECT_FLOAT_EQ(Y(*high), RowY(0));
}

TEST_F(BrickMoves, AStraddlingBrickStays) {
    // The brick on row 1 covers columns 3 and 4 but has support only under column 3. The one on
    // row 2 covers columns 4 and 5 and rests on column 4 alone. One supported cell is enough to
    // hold a brick.
    ASSERT_TRUE(game.BuildBoard({{0, 3, 0, 0}, {1, 3, 1, 1}, {1, 4, 2, 2}}));
    game.BrickCtl().UpdateNewPos(false);
    EXPECT_NE(game.BrickAt(1, 3), nullptr);
    EXPECT_NE(game.BrickAt(2, 4), nullptr) << "resting on one column of the brick below";
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(game.BrickAt(1, 3)->colStart, 3);
}

TEST_F(BrickMoves, APushLiftsEveryRowAndBringsThePreviewRowInAtFullSize) {
    std::vector<BrickSpec> layout;
    for (int r = 0; r < 4; ++r) {
        layout.push_back({0, 0, r, r});
        layout.push_back({1, 3, r, 1});
    }
    layout.push_back({3, 0, -1, 2});
    layout.push_back({0, 4, -1, 3});
    ASSERT_TRUE(game.BuildBoard(layout));
    // The ids have to be noted before the push, since SpawnNewRow changes the row numbers during
    // the call.
    const std::vector<int> preview = Ids(-1);
    std::vector<std::vector<int>> rows;
    for (int r = 0; r < 4; ++r) {
        rows.push_back(Ids(r));
    }
    const int playStep = Components::GamePlay().playStep;
    game.BrickCtl().SpawnNewRow();
    // No frame has run yet: stage, step count and row numbers change inside the call, and only the
    // picture follows over MoveUpDuration.
    EXPECT_EQ(Components::GamePlay().gamePlayStage, Component::GamePlayStage::MOVING);
    EXPECT_EQ(Components::GamePlay().playStep, playStep + 1);
    EXPECT_EQ(Ids(0), preview);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Ids(r + 1), rows[size_t(r)]);
    }
    Advance(effects.MoveUpDuration);
    // The former preview bricks were hidden while they waited. Once raised they must match a
    // normal board brick in visibility, opacity, sorting order and scale, or they would look
    // different from the rows above them.
    for (int id : preview) {
        const Component::Brick& b = Components::MapBrick().Get(id);
        EXPECT_TRUE(b.obj->ActiveSelf());
        EXPECT_FLOAT_EQ(b.sprBrick->Tint.a, 1.0f);
        EXPECT_EQ(b.sprBrick->SortingOrder, 4);
        EXPECT_FLOAT_EQ(b.transform->LocalScale().x, b.scaleDefault.x);
        EXPECT_FLOAT_EQ(b.transform->LocalScale().y, b.scaleDefault.y);
        EXPECT_FLOAT_EQ(Y(b), RowY(0));
    }
    // A fresh preview row came in when the lift ended, with one sub-brick per brick.
    const std::vector<int> fresh = Ids(-1);
    EXPECT_FALSE(fresh.empty());
    EXPECT_EQ(game.SpawnCtl().ListSubBrick().size(), fresh.size());
    for (int id : fresh) {
        EXPECT_EQ(std::count(preview.begin(), preview.end(), id), 0);
        EXPECT_FALSE(Components::MapBrick().Get(id).obj->ActiveSelf()) << "preview bricks wait hidden";
    }
    // Skipping four printed rows leaves rows 5 to 0. Row 5 is empty, rows 4 to 1 are the lifted
    // layout, and the bottom line is the former preview row with columns 0 to 4 filled.
    EXPECT_EQ(game.GridText().substr(9 * 4), "........\n#..##...\n#..##...\n#..##...\n#..##...\n#####...\n");
}

TEST_F(BrickMoves, ReleaseOnTheOldColumnsGlidesBackWithoutAPush) {
    ASSERT_TRUE(game.BuildBoard({{1, 2, 0, 0}, {0, 6, -1, 1}}));
    const std::vector<int> preview = Ids(-1);
    const float x = game.BrickCenter(0, 2).x;
    // The marker is released 0.3 to the right of column 2, an offset small enough that the brick
    // still belongs to its old columns.
    ASSERT_TRUE(game.DropBrickWithMarkerAt(0, 2, board.posGrid(0, 2).x + 0.3f));
    // The stage stays CALCULATOR while the brick glides back and returns to NONE when the glide
    // ends, so a release without a move also passes through the busy state.
    EXPECT_EQ(Components::GamePlay().gamePlayStage, Component::GamePlayStage::CALCULATOR);
    Advance(BrickController::kReleaseGlideDuration);
    EXPECT_EQ(Components::GamePlay().gamePlayStage, Component::GamePlayStage::NONE);
    EXPECT_EQ(Components::GamePlay().brickDraging, nullptr);
    EXPECT_FLOAT_EQ(game.BrickCenter(0, 2).x, x);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(Ids(-1), preview) << "no row was pushed";
}

TEST_F(BrickMoves, ADropTheRulesCannotPlayLeavesTheBoardIdleAndTheBrickInPlace) {
    // A drop outside the limits is played back on the brick's own columns; a drop of a brick the
    // rules do not hold as a board brick (here one of the preview row) plays nothing and must not
    // leave the board waiting for an outcome.
    ASSERT_TRUE(game.BuildBoard({{1, 2, 0, 0}, {0, 6, 0, 2}, {0, 6, -1, 1}}));
    Component::GamePlay& play = Components::GamePlay();
    // PlayDrop is called directly here, so the test sets the stage that a real release would have
    // left behind.
    play.gamePlayStage = Component::GamePlayStage::CALCULATOR;
    // The brick covers columns 2 and 3, and a small brick stands on column 6. Its last reachable
    // start is column 4, so column 6 is out of range.
    game.BrickCtl().PlayDrop(*game.BrickAt(0, 2), 6);
    Advance(BrickController::kReleaseGlideDuration);
    EXPECT_EQ(play.gamePlayStage, Component::GamePlayStage::NONE);
    EXPECT_NE(game.BrickAt(0, 2), nullptr) << "back on its own columns";

    Component::Brick* preview = game.BrickAt(-1, 6);
    ASSERT_NE(preview, nullptr);
    play.gamePlayStage = Component::GamePlayStage::CALCULATOR;
    game.BrickCtl().PlayDrop(*preview, 2);
    // Checked without stepping a frame: a refused drop gives the stage back within the call, as no
    // glide follows that could do it later.
    EXPECT_EQ(play.gamePlayStage, Component::GamePlayStage::NONE);
    EXPECT_EQ(preview->colStart, 6);
    ASSERT_TRUE(game.RunUntilRest());
}

TEST_F(BrickMoves, AMoveOverAGapFallsAndThenPushesOneRow) {
    // A small brick on row 1 slides from column 0 to column 6, over the gap at 6, and falls.
    ASSERT_TRUE(game.BuildBoard({{3, 0, 0, 0}, {0, 0, 1, 1}, {0, 3, -1, 2}}));
    const std::vector<int> preview = Ids(-1);
    ASSERT_TRUE(game.MoveBrick(1, 0, 6));
    ASSERT_TRUE(game.RunUntilRest());
    // The small brick fell to row 0; the push lifted everything by one, the preview row came in
    // on row 0, and the small brick, over the gap the preview row left at column 6, fell again.
    EXPECT_EQ(game.Row(0), (std::vector<BrickSpec>{{0, 3, 0, 2}, {0, 6, 0, 1}}));
    // The large brick covers columns 0 to 3. The raised preview brick at column 3 holds up its
    // last cell, so it stays on row 1 while the small brick falls.
    EXPECT_EQ(game.Row(1), (std::vector<BrickSpec>{{3, 0, 1, 0}}));
    EXPECT_FALSE(game.Row(-1).empty());
}

TEST_F(BrickMoves, SpawnNewRowEventOnlyPushesAnIdleBoardWithRoomOnTop) {
    engine::Log::Capture log;
    ASSERT_TRUE(game.BuildBoard({{0, 0, 0, 0}, {0, 1, -1, 1}}));
    // Each refusal is tried alone: first a busy stage while the game is being played, then an idle
    // stage outside GAME_PLAYING, and finally a brick on the top row.
    Components::GamePlay().gamePlayStage = Component::GamePlayStage::CALCULATOR;
    RaiseSpawnNewRow();
    EXPECT_EQ(game.BrickAt(0, 0)->row, 0);
    EXPECT_TRUE(log.Contains("new row ignored: the board is busy"));

    Components::GamePlay().gamePlayStage = Component::GamePlayStage::NONE;
    Components::GamePlay().gameStage = Component::GameStage::GAME_INIT;
    RaiseSpawnNewRow();
    EXPECT_EQ(game.BrickAt(0, 0)->row, 0);

    Components::GamePlay().gameStage = Component::GameStage::GAME_PLAYING;
    RaiseSpawnNewRow();
    EXPECT_NE(game.BrickAt(1, 0), nullptr);
    EXPECT_EQ(Components::GamePlay().gamePlayStage, Component::GamePlayStage::MOVING);
    ASSERT_TRUE(game.RunUntilRest());

    // The bricks of the first part are removed and the grid is emptied before the next layout is
    // built, so that only the tower below stands on the board.
    Systems::Brick().RemoveAllbrick();
    Systems::Grid().ResetEmptyGrid();
    // Ten small bricks fill column 0 from row 0 to row 9, the top row. Another lift would need a
    // row 10.
    ASSERT_TRUE(game.BuildBoard({{0, 0, 9, 0},
                                 {0, 0, 8, 0},
                                 {0, 0, 7, 0},
                                 {0, 0, 6, 0},
                                 {0, 0, 5, 0},
                                 {0, 0, 4, 0},
                                 {0, 0, 3, 0},
                                 {0, 0, 2, 0},
                                 {0, 0, 1, 0},
                                 {0, 0, 0, 0}}));
    RaiseSpawnNewRow();
    EXPECT_NE(game.BrickAt(9, 0), nullptr) << "nothing was lifted off the board";
    EXPECT_TRUE(log.Contains("new row ignored: a brick lies on the top row"));
}
