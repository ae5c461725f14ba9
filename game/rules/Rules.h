// The vocabulary of the board's rules: bricks as plain values, a move, the tables the rules read,
// and where random draws come from. Nothing here knows about scenes, sprites or time.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/rules/BrickPalette.h"

namespace KeloPuzzle::Rules {

/// The ordinary colours a row draws from (0..kColorCount - 1), and the electro brick's colour.
inline constexpr int kColorCount = BrickPalette::kOrdinaryColors;
inline constexpr int kElectroColor = BrickPalette::kElectroColor;
/// The longest combo that counts.
inline constexpr int kMaxCombo = 10;
/// The rows a continue clears.
inline constexpr int kContinueRows = 5;
/// Row of the preview row, below the board.
inline constexpr int kPreviewRow = -1;
/// Widest board the bit rows can hold.
inline constexpr int kMaxWidth = 32;

/// One brick: `size` + 1 cells from colStart on `row` (-1: the preview row, which covers no cell).
struct Brick {
    int id = 0;
    int size = 0;
    int row = 0;
    int colStart = 0;
    int color = 0;
    int playStep = 0;
    bool isDestroy = false;

    int ColEnd() const { return colStart + size; }
    bool IsElectro() const { return color == kElectroColor; }
    bool operator==(const Brick&) const = default;
};

/// A player's move: the brick whose leftmost cell is at (row, colStart), slid so its leftmost cell
/// lands on column `to`.
struct Move {
    int row = 0;
    int colStart = 0;
    int to = 0;
};

/// One brick of a prepared or generated row.
struct RowBrick {
    int size = 0;
    int colStart = 0;
    int color = 0;
};

/// The tables the rules read. Threshold tables are indexed by difficulty level 0..2.
struct Config {
    int width = 8;
    int height = 10;
    /// Row patterns: the widths (1..4) of the bricks of one row.
    std::vector<std::vector<int>> spawnTable;
    /// Points-per-cell thresholds and row-target thresholds, ascending scores, per level.
    std::array<std::vector<int>, 3> scoreThresholds;
    std::array<std::vector<int>, 3> rowThresholds;
    /// The tutorial's prepared rows, in order.
    std::vector<std::vector<RowBrick>> tutorialRows;

    /// Empty when the tables can drive the rules; else what is wrong.
    std::string Check() const;
};

/// Where the rules' random draws come from.
class IRandom {
public:
    virtual ~IRandom() = default;
    /// Integer in [minInclusive, maxExclusive).
    virtual int Range(int minInclusive, int maxExclusive) = 0;
    /// Float in [minInclusive, maxInclusive].
    virtual float Range(float minInclusive, float maxInclusive) = 0;
};

/// The script counters of the tutorial and the points lock that follows it.
struct TutorialState {
    bool isTutorial = false;
    int tutOrder = 0;
    int countRowTut2 = 0;
    int tutIndexData = 0;
    /// Set when the tutorial starts: cleared bricks score nothing until the second push after it.
    bool IsHaveTut = false;
    int spawnAfterTut = 0;
};

} // namespace KeloPuzzle::Rules

namespace KeloPuzzle::Rules {

/// Points of one removed brick: `ratio` per cell, times the combo when it is 2 or more.
inline int BrickPoints(int ratio, int size, int combo) {
    const int points = ratio * (size + 1);
    return combo > 1 ? points * combo : points;
}

} // namespace KeloPuzzle::Rules
