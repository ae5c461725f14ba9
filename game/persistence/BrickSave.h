// One brick of a saved game: what it takes to create the brick again.
#pragma once

namespace KeloPuzzle {

struct BrickSave {
    int size = 0;     ///< BrickSize: the brick covers size + 1 cells
    int row = 0;      ///< 0 the bottom row, -1 the preview row
    int colStart = 0; ///< leftmost column
    int color = 0;    ///< 0..4, 5 the electro brick
};

} // namespace KeloPuzzle
