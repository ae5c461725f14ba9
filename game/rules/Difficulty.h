// The difficulty curves by score: which row patterns a new row draws from, the electro chance, the
// points per cell of a clear and the row target up to which rows are pushed.
#pragma once

#include <array>
#include <vector>

namespace KeloPuzzle::Rules {

/// Inclusive [low, high] window of pattern indices for difficulty level 0, 1 or 2 (others: 0).
std::array<int, 2> PatternWindow(int level, int score);
std::array<int, 2> PatternWindowLevel0(int score);
std::array<int, 2> PatternWindowLevel1(int score);
std::array<int, 2> PatternWindowLevel2(int score);

/// Electro chance in percent.
float ElectroChance(int level, int score);

/// 1-based position of the first threshold strictly above the score, or `pastAll`.
int FirstAbove(const std::vector<int>& thresholds, int score, int pastAll);

/// Points per cell: past every threshold 21.
inline constexpr int kRatioPastAll = 21;
/// Row target past every threshold.
inline constexpr int kCountLinePastAll = 5;

/// The table of a level: 1 and 2 take their own, any other level the first.
inline const std::vector<int>& TableOfLevel(const std::array<std::vector<int>, 3>& tables, int level) {
    return level == 1 ? tables[1] : level == 2 ? tables[2] : tables[0];
}

} // namespace KeloPuzzle::Rules
