// Cell positions and occupancy of the board: where a brick rests, which column lies under a dragged
// brick, and the target highlight (where a brick lands is the rules' LandingRow). No state of its own: it works on the
// store's Board.
#pragma once

#include "engine/core/Math.h"
#include "game/core/Component/Records.h"

namespace KeloPuzzle {

class GridSystem {
public:
    /// Every cell record of MapGrid becomes empty.
    void ResetEmptyGrid();
    /// Frees the brick's cells; a preview-row brick (row < 0) changes nothing.
    void SetEmptyGrid(const Component::Brick& brick);
    /// Marks the brick's cells occupied. @warning the brick must be a board brick (row >= 0).
    void SetUnEmptyGrid(const Component::Brick& brick);

    /// Rest position of the brick. A board brick's cells are marked occupied on the way; a
    /// preview-row brick takes its place from posSubBrick and marks nothing.
    engine::Vec2 GetGridPos(Component::Brick& brick);
    /// As GetGridPos, but a preview-row brick takes posSubBrickBot (where its sub-brick shows).
    engine::Vec2 GetGridPosBot(Component::Brick& brick);
    /// Centre of the span of `size` + 1 cells from startCol on a board row; marks nothing.
    engine::Vec2 GetGridPos(int row, int startCol, int size) const;

    /// Start column nearest the brick's marker among GamePlay.colMin..colMax, strictly within
    /// 1.0 world unit, the lower column on ties; else the brick's own colStart.
    int GetColStart(const Component::Brick& brick) const;

    /// Shows the target highlight over columns colStart..colStart + brickSize.
    void SetGridShadow(int colStart, int brickSize);
    void HideAllgridShadow();

    /// The cell record at [row, col]. A bad index, or a board whose cells were not built yet, is a
    /// bug: it asserts in debug builds and throws otherwise.
    static Component::Grid& Cell(int row, int col);
};

} // namespace KeloPuzzle
