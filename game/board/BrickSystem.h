// Brick queries and faces, the drag limits and the drop (the rules model decides both), lightnings
// and the whole-board teardowns. No state of its own.
#pragma once

#include "engine/render/Sprite.h"
#include "game/core/Component/Records.h"

namespace KeloPuzzle {

class BrickSystem {
public:
    /// Largest row over the board's bricks (the rules' Highest), or -1 without bricks.
    int GetHighestBrick() const;
    /// The face of a brick: the size's sprite list of BrickData, indexed by colour modulo its length.
    engine::SpritePtr GetBrickSprite(int size, int color) const;
    /// Sprite, white tint with alpha `value`, and sorting order.
    void SetAlphaBrick(engine::SpriteRenderer* sprbrick, const engine::SpritePtr& sprite, float value,
                       int sortingOrder) const;

    /// Drag limits of a picked brick into GamePlay (colMin, colMax, posXMin, posXMax), as the rules
    /// give them (the brick's own cells counting as free).
    void SetLimtPosBrickDrag(const Component::Brick& brick);
    /// Centre x of a brick of brickSize on `row` starting at the given column.
    float GetMinXBrickDrag(int row, int colMin, int brickSize) const;
    float GetMaxXbrickDrag(int row, int colMax, int brickSize) const;

    /// Drops a released brick on the start column under its marker: the brick controller plays the
    /// rules' outcome of the move.
    void SetNewPosBrickAfterDrag(Component::Brick& brick);

    /// Takes a brick off the board with the points the rules gave it (added to the score): frees
    /// its cells, returns its objects to their pools and leaves MapBrick. The record goes back to
    /// the map's pool: do not use it afterwards.
    void RemoveBrick(Component::Brick& brick, int points);

    /// Removes every brick without points, from the rules' board too.
    void RemoveAllbrick();
    /// Teardown of a restart: the preview row goes at once, board bricks are only marked.
    void SetDestroyAllBrick();
    /// Raises the bricks at (row, col) above the tutorial overlay, unmasked.
    void ChangOrderInTut(int row, int col);
    /// Shows a lightning on the brick: an effect that belongs to no brick.
    void AddHighligh(const Component::Brick& brick);
};

} // namespace KeloPuzzle
