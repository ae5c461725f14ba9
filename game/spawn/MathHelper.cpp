// Difficulty windows and threshold walks.
#include "game/spawn/MathHelper.h"

#include <cmath>
#include <vector>

#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"

namespace KeloPuzzle {

namespace {

// Turns a score and a difficulty level into the numbers that steer how hard a game gets. The
// GetHard family and RatioElectrobrick compare the score with literal steps, while GetRatioScore
// and GetCountLine walk a threshold table of GamePlayData. Their overloads without a data argument
// look the record up in Controllers and fall back to the past-all constant when there is none. No
// state is kept, so the order of calls does not matter.
constexpr int kRatioPastAll = 21;
constexpr int kCountLinePastAll = 5;

/// 1-based position of the first threshold strictly above the score, or `pastAll`.
int FirstAbove(const std::vector<int>& thresholds, int score, int pastAll) {
    // The comparison is strict, so a score equal to a threshold has passed it: with {10, 20},
    // score 9 gives 1, 10 gives 2 and 20 gives pastAll. An empty table gives pastAll too. The
    // thresholds must ascend, since the walk stops at the first larger one.
    for (size_t i = 0; i < thresholds.size(); ++i) {
        if (thresholds[i] > score) {
            return int(i) + 1;
        }
    }
    return pastAll;
}

} // namespace

std::array<int, 2> MathHelper::GetHard1(int currentScore) {
    if (currentScore < 80) {
        return {2, 6};
    }
    if (currentScore < 320) {
        return {2, 12};
    }
    if (currentScore < 1050) {
        return {2, 19};
    }
    if (currentScore < 3300) {
        return {7, 19};
    }
    return {13, 19};
}

std::array<int, 2> MathHelper::GetHard2(int currentScore) {
    if (currentScore < 50) {
        return {2, 6};
    }
    if (currentScore < 200) {
        return {2, 12};
    }
    if (currentScore < 950) {
        return {2, 19};
    }
    if (currentScore < 2100) {
        return {7, 19};
    }
    return {13, 19};
}

std::array<int, 2> MathHelper::GetHard3(int currentScore) {
    if (currentScore < 50) {
        return {2, 12};
    }
    if (currentScore < 200) {
        return {2, 19};
    }
    if (currentScore < 950) {
        return {7, 19};
    }
    return {13, 19};
}

// Levels count from 0 while the method names count from 1. For score 60, level 0 gives {2, 6},
// level 1 gives {2, 12} and level 2 gives {2, 19}. An unknown level is treated as level 0.
std::array<int, 2> MathHelper::GetHard(int difficult, int currentScore) {
    switch (difficult) {
    case 1:
        return GetHard2(currentScore);
    case 2:
        return GetHard3(currentScore);
    default:
        return GetHard1(currentScore);
    }
}

// A step belongs to the band above it: at level 0, 7099 gives 10 and 7100 gives 5. An unknown
// level gives 10 whatever the score.
float MathHelper::RatioElectrobrick(int difficult, int score) {
    switch (difficult) {
    case 0:
        return score < 7100 ? 10.0f : (score < 19400 ? 5.0f : 2.5f);
    case 1:
        return score < 5400 ? 10.0f : (score < 16400 ? 5.0f : 2.5f);
    case 2:
        return score < 8900 ? 5.0f : 2.5f;
    default:
        return 10.0f;
    }
}

int MathHelper::GetRatioScore(const GamePlayData& data, int currentScore, int difficultLevel) {
    const std::vector<int>& table = difficultLevel == 1   ? data.arrScoreDifficultLevel2
                                    : difficultLevel == 2 ? data.arrScoreDifficultLevel3
                                                          : data.arrScoreDifficultLevel1;
    return FirstAbove(table, currentScore, kRatioPastAll);
}

int MathHelper::GetRatioScore(int currentScore, int difficultLevel) {
    const GamePlayData* data = Controllers::Get<GamePlayData>();
    return data ? GetRatioScore(*data, currentScore, difficultLevel) : kRatioPastAll;
}

int MathHelper::GetCountLine(const GamePlayData& data, int currentScore, int difficultLevel) {
    const std::vector<int>& table = difficultLevel == 1   ? data.arrDifficultLevel2
                                    : difficultLevel == 2 ? data.arrDifficultLevel3
                                                          : data.arrDifficultLevel1;
    return FirstAbove(table, currentScore, kCountLinePastAll);
}

int MathHelper::GetCountLine(int currentScore, int difficultLevel) {
    const GamePlayData* data = Controllers::Get<GamePlayData>();
    return data ? GetCountLine(*data, currentScore, difficultLevel) : kCountLinePastAll;
}

// Horizontal distance alone: (1, 5) and (4, 9) are 3 apart.
float MathHelper::GetDistance(engine::Vec2 vec1, engine::Vec2 vec2) {
    return std::fabs(vec1.x - vec2.x);
}

} // namespace KeloPuzzle
