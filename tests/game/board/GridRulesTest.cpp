// Cell positions, occupancy, the column under a dragged brick, the highlight and
// the removal of a brick, on the real board of the game scene (8 x 10, cells of 1.25 units).
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;
using KeloPuzzle::testing::BrickSpec;
using KeloPuzzle::testing::GameHarness;

namespace {

// Checks the grid and brick systems against the scene's real board objects. The tests lay out
// bricks through Place, call one system directly, then read back the grid text, transforms, scores
// or component maps. A brick spec reads size, start column, row, colour, and a size of n covers n
// + 1 columns. Row -1 is the preview row below the board. The component records are shared state
// reached through static accessors, so Place empties the board before each layout.
struct GridRules : ::testing::Test {
    GameHarness game{GameHarness::Options{1, false, {}}};
    Component::Board& board = Components::Board();
    GridSystem& grid = Systems::Grid();

    /// Clears the board and lays out `bricks`; returns the one covering (row, col).
    Component::Brick& Place(std::vector<BrickSpec> bricks, int row, int col) {
        // Clearing comes first because a test may call Place more than once, and bricks left from
        // the earlier layout would still hold their cells.
        Systems::Brick().RemoveAllbrick();
        EXPECT_TRUE(game.BuildBoard(bricks));
        Component::Brick* b = game.BrickAt(row, col);
        EXPECT_NE(b, nullptr);
        return *b;
    }
};

} // namespace

TEST_F(GridRules, LargeBrickCoversFourColumnsAndRestsBetweenItsEndCells) {
    Component::Brick& b = Place({{3, 2, 0, 1}}, 0, 2);
    // The text runs from the top row down, nine characters a row with the newline, so offset 81 is
    // where row 0 starts. Size 3 from column 2 fills columns 2 to 5.
    EXPECT_EQ(game.GridText().substr(9 * 9), "..####..\n");
    const engine::Vec2 pos = grid.GetGridPos(b);
    EXPECT_FLOAT_EQ(pos.x, (board.posGrid(0, 2).x + board.posGrid(0, 5).x) * 0.5f);
    EXPECT_FLOAT_EQ(pos.y, board.posGrid(0, 2).y);
    EXPECT_FLOAT_EQ(b.transform->Position().x, pos.x);
}

TEST_F(GridRules, ReadingAPositionMarksOnlyForBoardBricks) {
    Component::Brick& b = Place({{1, 4, 3, 0}}, 3, 4);
    // Building the board has already marked these cells, so they are freed first; otherwise a mark
    // seen later could not be put down to the position query.
    grid.SetEmptyGrid(b);
    grid.GetGridPos(3, 4, 1);
    EXPECT_TRUE(GridSystem::Cell(3, 4).isEmpty) << "the span query never marks";
    grid.GetGridPos(b);
    EXPECT_FALSE(GridSystem::Cell(3, 4).isEmpty);
    EXPECT_FALSE(GridSystem::Cell(3, 5).isEmpty);
}

TEST_F(GridRules, PreviewBrickTakesItsPlacesFromTheGroupsAndMarksNothing) {
    // Size 2 from column 1 spans preview columns 1 to 3, so the expected x below is the midpoint
    // of anchors 1 and 3.
    Component::Brick& b = Place({{2, 1, -1, 0}}, -1, 1);
    const std::string before = game.GridText();
    const engine::Vec2 hidden = grid.GetGridPos(b);
    const engine::Vec2 shown = grid.GetGridPosBot(b);
    grid.SetEmptyGrid(b); // a preview brick changes nothing
    EXPECT_EQ(game.GridText(), before);
    std::string empty;
    for (int r = 0; r < 10; ++r) {
        empty += "........\n";
    }
    EXPECT_EQ(before, empty);
    EXPECT_FLOAT_EQ(hidden.x, (board.posSubBrick[1].x + board.posSubBrick[3].x) * 0.5f);
    EXPECT_FLOAT_EQ(hidden.y, board.posSubBrick[1].y);
    EXPECT_FLOAT_EQ(shown.x, (board.posSubBrickBot[1].x + board.posSubBrickBot[3].x) * 0.5f);
    EXPECT_FLOAT_EQ(shown.y, board.posSubBrickBot[1].y);
    // The hidden row waits exactly one row below row 0, so a push lifts it by one row.
    EXPECT_NEAR(hidden.y, board.posGrid(0, 0).y - board.gridSize.y, 1e-4f);
    EXPECT_LT(shown.y, board.offset.y);
}

TEST_F(GridRules, ColumnUnderTheMarker) {
    Component::Brick& b = Place({{0, 3, 2, 0}}, 2, 3);
    Component::GamePlay& play = Components::GamePlay();
    play.colMin = 0;
    play.colMax = 7;
    const float cell = board.gridSize.x;
    ASSERT_FLOAT_EQ(cell, 1.25f);
    struct Case {
        const char* name;
        float markerX;
        int expected;
    };
    // Columns are 1.25 apart, so midway between columns 5 and 6 is 0.625 from both. The cases step
    // 0.01 to either side of that tie, which goes to the lower column.
    const float c5 = board.posGrid(2, 5).x;
    const Case cases[] = {
        {"on a centre", c5, 5},
        {"just left of midway", c5 + cell * 0.5f - 0.01f, 5},
        {"exactly midway: the lower column", c5 + cell * 0.5f, 5},
        {"just right of midway", c5 + cell * 0.5f + 0.01f, 6},
        {"past the last column, within 1.0", board.posGrid(2, 7).x + 0.99f, 7},
        {"1.0 from every column: unchanged", board.posGrid(2, 7).x + 1.0f, 3},
        {"far left: unchanged", board.posGrid(2, 0).x - 3.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the marker moves. The brick's own start column stays 3, which is why 3 is the
        // answer when no column lies closer than 1.0.
        b.posColStart->SetPosition({c.markerX, 0.0f, 0.0f});
        EXPECT_EQ(grid.GetColStart(b), c.expected);
    }
    // Only columns within the drag limits count.
    play.colMin = 2;
    play.colMax = 4;
    b.posColStart->SetPosition({c5, 0.0f, 0.0f});
    EXPECT_EQ(grid.GetColStart(b), 3) << "column 5 lies 1.25 beyond the limit 4";
    // The marker is 0.6 past column 4, inside the 1.0 reach, so the limit column itself can still
    // be chosen.
    b.posColStart->SetPosition({board.posGrid(2, 4).x + 0.6f, 0.0f, 0.0f});
    EXPECT_EQ(grid.GetColStart(b), 4);
}

TEST_F(GridRules, HighlightSpansTheBrickOnTheBottomRowAndKeepsItsHeight) {
    engine::GameObject* light = board.objHighLight;
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->ActiveSelf());
    // The height is read before the highlight moves, because the call may change only x and the
    // scale.
    const float y = light->GetTransform().Position().y;
    grid.SetGridShadow(3, 1);
    EXPECT_TRUE(light->ActiveSelf());
    EXPECT_FLOAT_EQ(light->GetTransform().Position().x, (board.posGrid(0, 3).x + board.posGrid(0, 4).x) * 0.5f);
    EXPECT_FLOAT_EQ(light->GetTransform().Position().y, y);
    // Size 1 covers two cells, so the width is twice the brick scale while the height stays at
    // one.
    EXPECT_FLOAT_EQ(light->GetTransform().LocalScale().x, 2.0f * board.brickScale);
    EXPECT_FLOAT_EQ(light->GetTransform().LocalScale().y, board.brickScale);
    grid.HideAllgridShadow();
    EXPECT_FALSE(light->ActiveSelf());
}

TEST_F(GridRules, RemovingABrickAddsTheRulesPointsAndFreesItsCellsAndObject) {
    for (const int points : {36, 0}) {
        SCOPED_TRACE(::testing::Message() << "points " << points);
        Component::Brick& b = Place({{2, 4, 0, 2}}, 0, 4);
        Component::Player& player = Components::Player();
        player.score = 100;
        // The object and id are copied out before the removal, since the brick's record leaves the
        // map with it and must not be read through b afterwards.
        engine::GameObject* obj = b.obj;
        const int id = b.id;
        Systems::Brick().RemoveBrick(b, points);
        EXPECT_EQ(player.score, 100 + points);
        EXPECT_FALSE(Components::MapBrick().IsContain(id));
        EXPECT_FALSE(obj->ActiveSelf()) << "back in its pool";
        EXPECT_EQ(game.GridText().substr(9 * 9), "........\n");
    }
}

TEST_F(GridRules, DestroyingAnElectroBrickTakesItsEffectsAndTheirRecords) {
    Component::Brick& b = Place({{1, 0, 0, 5}}, 0, 0);
    ASSERT_EQ(b.effects.size(), 2u);
    // A copy of the list, not a reference, so the effect objects can still be checked once the
    // brick has been removed.
    std::vector<engine::GameObject*> fx = b.effects;
    EXPECT_EQ(Components::MapEffect().Count(), 2u);
    Systems::Brick().RemoveBrick(b, 0);
    EXPECT_EQ(Components::MapEffect().Count(), 0u);
    for (engine::GameObject* o : fx) {
        EXPECT_FALSE(o->ActiveSelf());
    }
    // The pooled effect objects come back for the next electro brick without a clash of ids.
    Place({{3, 0, 0, 5}}, 0, 0);
    // There is one effect per covered cell: size 1 gave two and size 3 gives four. A count of four
    // also shows that no record of the first brick was left behind.
    EXPECT_EQ(Components::MapEffect().Count(), 4u);
}
