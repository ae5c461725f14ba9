// What a saved game must be to be resumed. Every bound is written so that no sum can overflow:
// the values come from a store anyone can edit.
#include "game/persistence/SaveGameData.h"

#include <algorithm>
#include <cstdint>

#include "game/rules/BrickPalette.h"
#include "game/rules/Rules.h"

namespace KeloPuzzle {

std::string CheckSaveGameData(const SaveGameData& data, int width, int height) {
    if (data.score < 0) {
        return "score " + std::to_string(data.score) + " is negative";
    }
    if (data.score > kMaxSavedScore) {
        return "score " + std::to_string(data.score) + " is above " + std::to_string(kMaxSavedScore) +
               " (the next clears could overflow it)";
    }
    if (data.combo < 0 || data.combo > Rules::kMaxCombo) {
        return "combo " + std::to_string(data.combo) + " is not 0.." + std::to_string(Rules::kMaxCombo);
    }
    if (data.countContinue != 0 && data.countContinue != 1) {
        return "countContinue " + std::to_string(data.countContinue) + " is not 0 or 1";
    }
    if (std::string fault = CheckBrickSaves(data.brickSaves, width, height); !fault.empty()) {
        return fault;
    }
    return CheckBoardAtRest(data.brickSaves, width, height);
}

std::string CheckBrickSaves(const std::vector<BrickSave>& brickSaves, int width, int height) {
    if (width <= 0 || height <= 0) {
        return "the board is not set up";
    }
    std::vector<bool> taken(size_t(width) * size_t(height + 1), false);
    for (size_t i = 0; i < brickSaves.size(); ++i) {
        const BrickSave& s = brickSaves[i];
        const std::string at = "brick " + std::to_string(i) + ": ";
        if (s.size < 0 || s.size > 3) {
            return at + "size " + std::to_string(s.size) + " is not 0..3";
        }
        if (s.row < -1 || s.row >= height) {
            return at + "row " + std::to_string(s.row) + " is not -1.." + std::to_string(height - 1);
        }
        // The size is 0..3 here: width - 1 - size cannot overflow, colStart + size might.
        if (s.colStart < 0 || s.colStart > width - 1 - s.size) {
            return at + "columns " + std::to_string(s.colStart) + ".." + std::to_string(int64_t(s.colStart) + s.size) +
                   " leave the board";
        }
        if (!BrickPalette::IsBrickColor(s.color)) {
            return at + "colour " + std::to_string(s.color) + " is not 0.." + std::to_string(BrickPalette::kColors - 1);
        }
        for (int c = s.colStart; c <= s.colStart + s.size; ++c) {
            const size_t cell = size_t(s.row + 1) * size_t(width) + size_t(c);
            if (taken[cell]) {
                return at + "cell [" + std::to_string(s.row) + "," + std::to_string(c) + "] is taken by another brick";
            }
            taken[cell] = true;
        }
    }
    return {};
}

std::string CheckBoardAtRest(const std::vector<BrickSave>& bricks, int width, int height) {
    std::vector<std::vector<bool>> taken(size_t(height), std::vector<bool>(size_t(width), false));
    bool hasPreview = false;
    for (const BrickSave& b : bricks) {
        hasPreview = hasPreview || b.row == Rules::kPreviewRow;
        for (int c = b.colStart; b.row >= 0 && c <= b.colStart + b.size; ++c) {
            taken[size_t(b.row)][size_t(c)] = true;
        }
    }
    for (size_t i = 0; i < bricks.size(); ++i) {
        const BrickSave& b = bricks[i];
        const std::string at = "brick " + std::to_string(i) + ": ";
        if (b.row == height - 1) {
            return at + "row " + std::to_string(b.row) + " is the top row, where the game is over";
        }
        if (b.row <= 0) {
            continue;
        }
        bool held = false;
        for (int c = b.colStart; c <= b.colStart + b.size; ++c) {
            held = held || taken[size_t(b.row - 1)][size_t(c)];
        }
        if (!held) {
            return at + "nothing under it at row " + std::to_string(b.row - 1) + ", columns " +
                   std::to_string(b.colStart) + ".." + std::to_string(b.colStart + b.size) +
                   " (a brick rests on row 0 or on another brick)";
        }
    }
    for (int r = 0; r < height; ++r) {
        if (std::all_of(taken[size_t(r)].begin(), taken[size_t(r)].end(), [](bool t) { return t; })) {
            return "row " + std::to_string(r) + " is full (the game clears a full row before it rests)";
        }
    }
    if (!hasPreview) {
        return bricks.empty() ? std::string("no bricks at all (a board at rest has at least its preview row)")
                              : std::string("no preview row (row -1 holds the next row's bricks)");
    }
    return {};
}

} // namespace KeloPuzzle
