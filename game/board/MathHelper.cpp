// The difficulty curves as the game reads them: the rules' functions over the registry's tables.
#include "game/board/MathHelper.h"

#include <cmath>

#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/rules/Difficulty.h"

namespace KeloPuzzle {

namespace {

const std::vector<int>& Table(const std::vector<int>& level0, const std::vector<int>& level1,
                              const std::vector<int>& level2, int level) {
    return level == 1 ? level1 : level == 2 ? level2 : level0;
}

} // namespace

std::array<int, 2> MathHelper::GetHard1(int currentScore) {
    return Rules::PatternWindowLevel0(currentScore);
}

std::array<int, 2> MathHelper::GetHard2(int currentScore) {
    return Rules::PatternWindowLevel1(currentScore);
}

std::array<int, 2> MathHelper::GetHard3(int currentScore) {
    return Rules::PatternWindowLevel2(currentScore);
}

std::array<int, 2> MathHelper::GetHard(int difficult, int currentScore) {
    return Rules::PatternWindow(difficult, currentScore);
}

float MathHelper::RatioElectrobrick(int difficult, int score) {
    return Rules::ElectroChance(difficult, score);
}

int MathHelper::GetRatioScore(const GamePlayData& data, int currentScore, int difficultLevel) {
    return Rules::FirstAbove(
        Table(data.arrScoreDifficultLevel1, data.arrScoreDifficultLevel2, data.arrScoreDifficultLevel3, difficultLevel),
        currentScore, Rules::kRatioPastAll);
}

int MathHelper::GetRatioScore(int currentScore, int difficultLevel) {
    const GamePlayData* data = Controllers::Get<GamePlayData>();
    return data ? GetRatioScore(*data, currentScore, difficultLevel) : Rules::kRatioPastAll;
}

int MathHelper::GetCountLine(const GamePlayData& data, int currentScore, int difficultLevel) {
    return Rules::FirstAbove(
        Table(data.arrDifficultLevel1, data.arrDifficultLevel2, data.arrDifficultLevel3, difficultLevel), currentScore,
        Rules::kCountLinePastAll);
}

int MathHelper::GetCountLine(int currentScore, int difficultLevel) {
    const GamePlayData* data = Controllers::Get<GamePlayData>();
    return data ? GetCountLine(*data, currentScore, difficultLevel) : Rules::kCountLinePastAll;
}

float MathHelper::GetDistance(engine::Vec2 vec1, engine::Vec2 vec2) {
    return std::fabs(vec1.x - vec2.x);
}

} // namespace KeloPuzzle
