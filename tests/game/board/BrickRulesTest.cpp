// Brick queries, drag limits, a row's marks with its electro chain and the board teardowns, on the
// game scene's board.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/board/BoardState.h"
#include "game/board/BrickController.h"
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

    // The old bricks are removed first, so a test can lay out several boards in turn. A failed
    // ASSERT here leaves only this helper; the calling test goes on.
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
        // Rows on the board have one digit, so sorting the texts gives the order by row and then
        // by column that the expected lists use.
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
    // Counts all effect records, including those an electro brick carries from the start. Callers
    // therefore compare the count before and after, not the total.
    int Lightnings() const { return int(Components::MapEffect().Count()); }
};

} // namespace

TEST_F(BrickRules, HighestBrickIgnoresThePreviewRowAndCountsMarkedBricks) {
    // An empty board and one with only a preview row both give -1, so a caller cannot tell them
    // apart by this value.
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
    // With six sprites in a list, colour 7 wraps to 7 - 6 = 1.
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
    // A brick of size n can start no further right than column 7 - n: size 3 ends at 4, size 2 at
    // 5. In the case with gaps on both sides, the brick covers columns 3 and 4 between neighbours
    // at 0 and 7, so it can start from 1 to 5.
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
        // Has to run before the limits are taken: the expected ranges pass over the columns the
        // brick itself stands on, which must not count as blocked.
        Systems::Grid().SetEmptyGrid(b);
        bricks.SetLimtPosBrickDrag(b);
        EXPECT_EQ(play.colMin, c.colMin);
        EXPECT_EQ(play.colMax, c.colMax);
        // The limits are positions of the brick's centre, halfway between its first and last cell.
        // A size 3 brick at column 4 has its centre between columns 4 and 7.
        EXPECT_FLOAT_EQ(play.posXMin, (board.posGrid(0, c.colMin).x + board.posGrid(0, c.colMin + b.size).x) * 0.5f);
        EXPECT_FLOAT_EQ(play.posXMax, (board.posGrid(0, c.colMax).x + board.posGrid(0, c.colMax + b.size).x) * 0.5f);
    }
}

TEST_F(BrickRules, DestroyRowMarksTheRowAndWhatItsElectroBrickTakesWithLightningsOutsideAContinue) {
    // Row 1 holds an electro brick (cols 2-3): the whole row goes, with the overlapping bricks of
    // rows 0 and 2 but not the ones beside them; row 3 is out of reach.
    const std::vector<BrickSpec> layout{{0, 2, 0, 0}, {0, 5, 0, 0}, {1, 0, 1, 0}, {1, 2, 1, 5},
                                        {0, 4, 1, 0}, {2, 1, 2, 0}, {0, 4, 2, 0}, {3, 0, 3, 0}};
    const std::vector<std::string> marked{"0:2", "1:0", "1:2", "1:4", "2:1"};
    Layout(layout);
    int before = Lightnings();
    // Row 1 covers only columns 0 to 4. SetDestroyRow marks the row it is given without asking
    // whether it is full; the caller decides that.
    game.BrickCtl().SetDestroyRow(1);
    EXPECT_EQ(Marked(), marked);
    EXPECT_EQ(Lightnings() - before, 1 + 2) << "a lightning on the electro brick and one per taken brick";
    EXPECT_TRUE(Components::Player().isHaveBrickElectro);

    // Building the layout again gives unmarked bricks. The count is taken afresh because the new
    // electro brick brings its own effect records.
    Layout(layout);
    before = Lightnings();
    // The continue flag is held twice, in the GamePlay component and in the rules' model. Both are
    // set so that the two sides agree.
    play.isPlayContinue = true;
    BoardState::Of().Model().isPlayContinue = true;
    game.BrickCtl().SetDestroyRow(1);
    EXPECT_EQ(Marked(), marked) << "a continue marks the same bricks";
    EXPECT_EQ(Lightnings(), before) << "and shows no lightning";
}

TEST_F(BrickRules, ARowMarkedAndClearedOutsideAMoveLeavesTheRulesBoardWithoutPoints) {
    Layout({{1, 0, 0, 0}, {2, 3, 0, 1}, {0, 2, 1, 2}, {1, 0, -1, 3}});
    game.BrickCtl().SetDestroyRow(0);
    bool done = false;
    // The callback writes to a local variable, so the test has to step until the clear has ended
    // before it returns.
    game.BrickCtl().DestroyBricks([&done] { done = true; });
    game.StepSeconds(3.0f);
    ASSERT_TRUE(done);
    // The small brick stays on row 1 although row 0 is now empty: DestroyBricks removes bricks and
    // leaves falling to a separate settle pass.
    EXPECT_EQ(game.Bricks(), (std::vector<BrickSpec>{{1, 0, -1, 3}, {0, 2, 1, 2}}));
    // ViewFault describes a difference between the scene's bricks and the rules' board; an empty
    // text means they match.
    EXPECT_EQ(BoardState::Of().ViewFault(), "") << "the rules' board lost the same bricks";
    EXPECT_EQ(BoardState::Of().Model().score, 0);
}

TEST_F(BrickRules, TeardownsOfARestart) {
    Layout({{1, 0, -1, 0}, {0, 4, -1, 1}, {2, 0, 0, 0}, {0, 6, 3, 2}});
    // A value unlike a fresh game's step count, so that finding 41 on the bricks below shows it
    // was copied from here during the teardown.
    play.playStep = 41;
    bricks.SetDestroyAllBrick();
    EXPECT_TRUE(game.Row(-1).empty()) << "the preview row goes at once";
    // Board bricks are only marked and stay in the map for now, unlike the preview row.
    // RemoveAllbrick then takes them out along with their grid cells.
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
    // The arguments are row, then column. The brick found there changes its sorting layer and
    // drops its mask; a neighbour on the same row and a brick on another row keep theirs.
    bricks.ChangOrderInTut(1, 4);
    EXPECT_EQ(At(1, 4).sprBrick->SortingLayerName, "UIEffect");
    EXPECT_EQ(At(1, 4).sprBrick->Mask, engine::MaskInteraction::None);
    EXPECT_EQ(At(1, 2).sprBrick->SortingLayerName, "Brick");
    EXPECT_EQ(At(0, 2).sprBrick->Mask, engine::MaskInteraction::VisibleInsideMask);
}
