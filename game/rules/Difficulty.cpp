// Difficulty windows, electro chances and threshold walks.
#include "game/rules/Difficulty.h"

#include <cstddef>

namespace KeloPuzzle::Rules {

// The bounds are exclusive and tested in rising order, so the first match wins: score 79 gives {2,
// 6}, score 80 gives {2, 12}. The high end widens first, then the low end rises and drops the
// early patterns.
std::array<int, 2> PatternWindowLevel0(int score) {
    if (score < 80) {
        return {2, 6};
    }
    if (score < 320) {
        return {2, 12};
    }
    if (score < 1050) {
        return {2, 19};
    }
    if (score < 3300) {
        return {7, 19};
    }
    return {13, 19};
}

std::array<int, 2> PatternWindowLevel1(int score) {
    if (score < 50) {
        return {2, 6};
    }
    if (score < 200) {
        return {2, 12};
    }
    if (score < 950) {
        return {2, 19};
    }
    if (score < 2100) {
        return {7, 19};
    }
    return {13, 19};
}

// There is no {2, 6} stage here, and score 200 already gives {7, 19} where level 1 still gives {2,
// 19}.
std::array<int, 2> PatternWindowLevel2(int score) {
    if (score < 50) {
        return {2, 12};
    }
    if (score < 200) {
        return {2, 19};
    }
    if (score < 950) {
        return {7, 19};
    }
    return {13, 19};
}

std::array<int, 2> PatternWindow(int level, int score) {
    switch (level) {
    case 1:
        return PatternWindowLevel1(score);
    case 2:
        return PatternWindowLevel2(score);
    default:
        return PatternWindowLevel0(score);
    }
}

float ElectroChance(int level, int score) {
    switch (level) {
    case 0:
        return score < 7100 ? 10.0f : (score < 19400 ? 5.0f : 2.5f);
    case 1:
        return score < 5400 ? 10.0f : (score < 16400 ? 5.0f : 2.5f);
    case 2:
        return score < 8900 ? 5.0f : 2.5f;
    // Unlike the pattern window, an unknown level does not follow level 0: it stays at 10 whatever
    // the score.
    default:
        return 10.0f;
    }
}

int FirstAbove(const std::vector<int>& thresholds, int score, int pastAll) {
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        // An equal score counts as passed: with {10, 20}, score 10 gives 2 and score 20 gives
        // `pastAll`, as does an empty table.
        if (thresholds[i] > score) {
            return int(i) + 1;
        }
    }
    return pastAll;
}

} // namespace KeloPuzzle::Rules
