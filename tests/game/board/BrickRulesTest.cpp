// Brick queries, drag limits, the electro chain and the board teardowns, on the game scene's board.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;
using KeloPuzzle::testing::BrickSpec;
using KeloPuzzle::testing::GameHarness;

namespace {

struct BrickRules : ::testing::Test {
    GameHarness game{GameHarness::Options{1, false, {}}};
    Component::Board& board = Components::Board();
    Component::GamePlay& play = Components::GamePlay();
    BrickSystem& bricks = Systems::Brick();

    void Layout(const std::vector<BrickSpec>& list) {
        bricks.RemoveAllbrick();
        ASSERT_TRUE(game.BuildBoard(list));
    }
    Component::Brick& At(int row, int col) {
        Component::Brick* b = game.BrickAt(row, col);
        EXPECT_NE(b, nullptr) << "no brick at " << row << "," << col;
        return *b;
    }
    /// The bricks marked for destruction, as "row:col" texts sorted.
    std::vector<std::string> Marked() const {
        std::vector<std::string> out;
        for (int id : *Components::MapBrick().GetArrayObjID()) {
            const Component::Brick& b = Components::MapBrick().Get(id);
            if (b.isDestroy) {
                out.push_back(std::to_string(b.row) + ":" + std::to_string(b.colStart));
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    int Lightnings() const { return int(Components::MapEffect().Count()); }
};

} // namespace

TEST_F(BrickRules, HighestBrickIgnoresThePreviewRowAndCountsMarkedBricks) {
    EXPECT_EQ(bricks.GetHighestBrick(), -1);
    Layout({{1, 0, -1, 0}});
    EXPECT_EQ(bricks.GetHighestBrick(), -1);
    Layout({{1, 0, -1, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}});
    At(1, 0).isDestroy = true;
    EXPECT_EQ(bricks.GetHighestBrick(), 1);
}

TEST_F(BrickRules, BrickSpriteWrapsTheColourOverTheSizesList) {
    const BrickData* data = Controllers::Get<BrickData>();
    ASSERT_EQ(data->spriteBrickSmall.size(), 6u);
    EXPECT_EQ(bricks.GetBrickSprite(0, 7), data->spriteBrickSmall[1]);
    EXPECT_EQ(bricks.GetBrickSprite(2, 5), data->spriteBrickWide[5]);
    EXPECT_EQ(bricks.GetBrickSprite(9, 2), data->spriteBrickSmall[2]) << "an unknown size takes the small list";
}

TEST_F(BrickRules, DragLimits) {
    struct Case {
        const char* name;
        std::vector<BrickSpec> row;
        int col;
        int colMin, colMax;
    };
    const Case cases[] = {
        {"small alone", {{0, 3, 0, 0}}, 3, 0, 7},
        {"large alone", {{3, 2, 0, 0}}, 2, 0, 4},
        {"boxed in", {{1, 0, 0, 0}, {0, 2, 0, 1}, {2, 3, 0, 2}}, 2, 2, 2},
        {"runs of gaps both sides", {{0, 0, 0, 0}, {1, 3, 0, 1}, {0, 7, 0, 2}}, 3, 1, 5},
        {"at the right edge", {{2, 5, 0, 0}}, 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout(c.row);
        Component::Brick& b = At(0, c.col);
        // With its cells still marked, the queries see the same run.
        EXPECT_EQ(bricks.GetMinCol(b), c.colMin);
        EXPECT_EQ(bricks.GetMaxCol(b), c.colMax);
        Systems::Grid().SetEmptyGrid(b);
        bricks.SetLimtPosBrickDrag(b);
        EXPECT_EQ(play.colMin, c.colMin);
        EXPECT_EQ(play.colMax, c.colMax);
        EXPECT_FLOAT_EQ(play.posXMin, (board.posGrid(0, c.colMin).x + board.posGrid(0, c.colMin + b.size).x) * 0.5f);
        EXPECT_FLOAT_EQ(play.posXMax, (board.posGrid(0, c.colMax).x + board.posGrid(0, c.colMax + b.size).x) * 0.5f);
    }
}

TEST_F(BrickRules, RightLimitWithTheBricksCellsStillMarkedStopsAtOnce) {
    Layout({{2, 1, 0, 0}});
    bricks.SetLimtPosBrickDrag(At(0, 1));
    EXPECT_EQ(play.colMax, 1);
    EXPECT_EQ(play.colMin, 0);
}

TEST_F(BrickRules, ElectroBrickOfAClearedRowTakesOverlapsAboveAndBelowNotItsNeighbours) {
    // Row 1: neighbours touching the electro brick (cols 2-3). Row 2 and row 0: one overlapping,
    // one beside. Row 3 is out of reach.
    Layout({{0, 2, 0, 0},
            {0, 5, 0, 0},
            {1, 0, 1, 0},
            {1, 2, 1, 5},
            {0, 4, 1, 0},
            {2, 1, 2, 0},
            {0, 4, 2, 0},
            {3, 0, 3, 0}});
    Component::Brick& electro = At(1, 2);
    electro.isDestroy = true;
    bricks.DestroyElectroBrick(electro, true);
    EXPECT_EQ(Marked(), (std::vector<std::string>{"0:2", "1:2", "2:1"}));
    EXPECT_EQ(Lightnings(), 2 + 1 + 2) << "its two particle effects, a lightning on it and one per taken brick";
}

TEST_F(BrickRules, ElectroBrickReachedThroughTheChainTakesItsTouchingNeighbours) {
    // The electro brick on row 1 (cols 3-4) is reached from the row-0 electro brick below it; its
    // row neighbours at 1 and 5 touch it, the one at 7 is one cell away.
    Layout({{1, 3, 0, 5}, {1, 1, 1, 0}, {1, 3, 1, 5}, {0, 5, 1, 0}, {0, 7, 1, 0}});
    Component::Brick& first = At(0, 3);
    first.isDestroy = true;
    bricks.DestroyElectroBrick(first, true);
    EXPECT_EQ(Marked(), (std::vector<std::string>{"0:3", "1:1", "1:3", "1:5"}));
}

TEST_F(BrickRules, StackedElectroBricksChainUpwards) {
    Layout({{0, 0, 0, 5}, {0, 0, 1, 5}, {0, 0, 2, 5}, {1, 0, 3, 0}, {0, 2, 3, 0}});
    Component::Brick& bottom = At(0, 0);
    bottom.isDestroy = true;
    bricks.DestroyElectroBrick(bottom, true);
    EXPECT_EQ(Marked(), (std::vector<std::string>{"0:0", "1:0", "2:0", "3:0"}));
}

TEST_F(BrickRules, ContinueMarksTheSameBricksWithoutLightnings) {
    const std::vector<BrickSpec> layout{{0, 1, 0, 0}, {1, 0, 1, 5}, {0, 2, 1, 0}, {0, 1, 2, 0}};
    Layout(layout);
    int before = Lightnings();
    At(1, 0).isDestroy = true;
    bricks.DestroyElectroBrick(At(1, 0), false);
    const std::vector<std::string> marked = Marked();
    EXPECT_EQ(marked, (std::vector<std::string>{"0:1", "1:0", "1:2", "2:1"}));
    EXPECT_EQ(Lightnings() - before, 4);

    Layout(layout);
    before = Lightnings();
    play.isPlayContinue = true;
    At(1, 0).isDestroy = true;
    bricks.DestroyElectroBrick(At(1, 0), false);
    EXPECT_EQ(Marked(), marked);
    EXPECT_EQ(Lightnings(), before);
}

TEST_F(BrickRules, RowZeroElectroNeverReachesThePreviewRow) {
    Layout({{3, 0, 0, 5}, {3, 0, -1, 0}});
    At(0, 0).isDestroy = true;
    bricks.DestroyElectroBrick(At(0, 0), true);
    EXPECT_EQ(Marked(), (std::vector<std::string>{"0:0"}));
}

TEST_F(BrickRules, TeardownsOfARestart) {
    Layout({{1, 0, -1, 0}, {0, 4, -1, 1}, {2, 0, 0, 0}, {0, 6, 3, 2}});
    play.playStep = 41;
    bricks.SetDestroyAllBrick();
    EXPECT_TRUE(game.Row(-1).empty()) << "the preview row goes at once";
    EXPECT_EQ(Marked(), (std::vector<std::string>{"0:0", "3:6"}));
    for (int id : *Components::MapBrick().GetArrayObjID()) {
        EXPECT_EQ(Components::MapBrick().Get(id).playStep, 41);
    }
    bricks.RemoveAllbrick();
    EXPECT_TRUE(game.Bricks().empty());
    EXPECT_EQ(game.GridText().find('#'), std::string::npos);
}

TEST_F(BrickRules, TutorialRaisesOnlyTheBrickAtItsCell) {
    Layout({{1, 2, 1, 0}, {1, 4, 1, 0}, {0, 2, 0, 0}});
    bricks.ChangOrderInTut(1, 4);
    EXPECT_EQ(At(1, 4).sprBrick->SortingLayerName, "UIEffect");
    EXPECT_EQ(At(1, 4).sprBrick->Mask, engine::MaskInteraction::None);
    EXPECT_EQ(At(1, 2).sprBrick->SortingLayerName, "Brick");
    EXPECT_EQ(At(0, 2).sprBrick->Mask, engine::MaskInteraction::VisibleInsideMask);
}
