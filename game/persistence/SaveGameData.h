// The saved game: score, continue flag, combo and every brick, as the encrypted store keeps it.
#pragma once

#include <string>
#include <vector>

#include "game/persistence/BrickSave.h"
#include "game/persistence/JsonValue.h"

namespace KeloPuzzle {

TILEWISE_JSON_RECORD_NON_INTRUSIVE(BrickSave, size, row, colStart, color)

struct SaveGameData {
    int score = 0;
    int countContinue = 0;
    int combo = 0;
    std::vector<BrickSave> brickSaves;

    TILEWISE_JSON_RECORD(SaveGameData, score, countContinue, combo, brickSaves)
};

/// Empty when the record can be applied to a board of width x height: bricks inside the board
/// (row -1 the preview row), no two on a cell, sizes 0..3 and colours 0..5, score and combo not
/// negative, the continue flag 0 or 1. Else what is wrong.
std::string CheckSaveGameData(const SaveGameData& data, int width, int height);
/// The brick part of that check.
std::string CheckBrickSaves(const std::vector<BrickSave>& brickSaves, int width, int height);

} // namespace KeloPuzzle
