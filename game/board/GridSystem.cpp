// Cell positions, occupancy, landing rows and the column under a dragged brick.
#include "game/board/GridSystem.h"

#include <stdexcept>

#include "engine/core/Assert.h"
#include "engine/scene/GameObject.h"
#include "game/board/MathHelper.h"
#include "game/core/Components.h"

namespace KeloPuzzle {

using Component::Brick;
using Component::Grid;

Grid& GridSystem::Cell(int row, int col) {
    // The array checks the index; a cell not built yet is the same kind of bug.
    Grid* grid = Components::Board().gridOnBoard(row, col);
    if (grid == nullptr) {
        TILEWISE_ASSERT(false, "board cell used before the board was built");
        throw std::logic_error("board cell used before the board was built");
    }
    return *grid;
}

namespace {

Grid& CellAt(int row, int col) {
    return GridSystem::Cell(row, col);
}

void SetCells(const Brick& brick, bool isEmpty) {
    // The bound is inclusive because size is one less than the number of cells: colStart 3 with
    // size 2 touches columns 3, 4 and 5.
    for (int c = brick.colStart; c <= brick.colStart + brick.size; ++c) {
        CellAt(brick.row, c).isEmpty = isEmpty;
    }
}

} // namespace

void GridSystem::ResetEmptyGrid() {
    ComponentMap<Grid>& map = Components::MapGrid();
    ObjIdArray ids = map.GetArrayObjID();
    for (int id : *ids) {
        // Clears occupancy without looking at the bricks, so those still on the board must be
        // marked again through SetUnEmptyGrid or GetGridPos.
        map.Get(id).isEmpty = true;
    }
}

void GridSystem::SetEmptyGrid(const Brick& brick) {
    if (brick.row < 0) {
        return;
    }
    SetCells(brick, true);
}

void GridSystem::SetUnEmptyGrid(const Brick& brick) {
    SetCells(brick, false);
}

engine::Vec2 GridSystem::GetGridPos(Brick& brick) {
    Component::Board& board = Components::Board();
    if (brick.row < 0) {
        // The preview row has its own position table, indexed by column alone, and no cells to
        // mark.
        const engine::Vec2 first = board.posSubBrick[brick.colStart];
        const engine::Vec2 last = board.posSubBrick[brick.colStart + brick.size];
        return {(first.x + last.x) * 0.5f, first.y};
    }
    // A query with a side effect: it marks the cells of the current row and columns but does not
    // free earlier ones. A brick being moved needs SetEmptyGrid before its row or colStart
    // changes, or its old cells stay occupied.
    SetUnEmptyGrid(brick);
    const engine::Vec2 first = board.posGrid(brick.row, brick.colStart);
    const engine::Vec2 last = board.posGrid(brick.row, brick.colStart + brick.size);
    return {(first.x + last.x) * 0.5f, first.y};
}

engine::Vec2 GridSystem::GetGridPosBot(Brick& brick) {
    if (brick.row >= 0) {
        // Board bricks go through GetGridPos, so their cells get marked here as well.
        return GetGridPos(brick);
    }
    Component::Board& board = Components::Board();
    const engine::Vec2 first = board.posSubBrickBot[brick.colStart];
    const engine::Vec2 last = board.posSubBrickBot[brick.colStart + brick.size];
    return {(first.x + last.x) * 0.5f, first.y};
}

engine::Vec2 GridSystem::GetGridPos(int row, int startCol, int size) const {
    // Works from plain numbers and leaves occupancy alone, which suits callers such as
    // DestroyBricks3D that only need a place for a brick about to go.
    const engine::Vec2 first = CellAt(row, startCol).posGrid;
    const engine::Vec2 last = CellAt(row, startCol + size).posGrid;
    return {(first.x + last.x) * 0.5f, first.y};
}

int GridSystem::GetColStart(const Brick& brick) const {
    const Component::GamePlay& play = Components::GamePlay();
    // A brick without a marker transform is measured from its stored position instead.
    const engine::Vec2 marker = brick.posColStart ? brick.posColStart->Position().XY() : brick.pos;
    int best = brick.colStart;
    // Starting at 1.0 makes this the snapping range as well as the first best value. With columns
    // at x = 0, 1 and 2 and a marker at 1.4, the distances are 1.4, 0.4 and 0.6, so column 1 wins.
    float bestDistance = 1.0f;
    // The range is the one SetLimtPosBrickDrag stored for the picked brick, so the result stays
    // among its allowed columns or is its own start.
    for (int c = play.colMin; c <= play.colMax; ++c) {
        const float d = MathHelper::GetDistance(marker, CellAt(brick.row, c).posGrid);
        // Strictly closer: a tie keeps the lower column, and 1.0 itself is too far.
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

void GridSystem::SetGridShadow(int colStart, int brickSize) {
    Component::Board& board = Components::Board();
    engine::GameObject* highlight = board.objHighLight;
    if (highlight == nullptr) {
        return;
    }
    highlight->SetActive(true);
    engine::Transform& t = highlight->GetTransform();
    engine::Vec3 p = t.Position();
    // Row 0 is used just to get the horizontal centre; the highlight keeps its own y and z.
    p.x = GetGridPos(0, colStart, brickSize).x;
    t.SetPosition(p);
    const float s = board.brickScale;
    // Stretched in x to one brickScale per cell: with a scale of 0.5 and brickSize 2 the width
    // factor is 1.5.
    t.SetLocalScale({s * float(brickSize + 1), s, s});
}

void GridSystem::HideAllgridShadow() {
    if (engine::GameObject* highlight = Components::Board().objHighLight) {
        highlight->SetActive(false);
    }
}

} // namespace KeloPuzzle
