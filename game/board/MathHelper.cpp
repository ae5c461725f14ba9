// The difficulty curves as the game reads them: the rules' own functions.
#include "game/board/MathHelper.h"

#include <cmath>

#include "game/rules/Difficulty.h"

namespace KeloPuzzle {

// The number in the name is one above the level it stands for: GetHard1 reads level 0, GetHard2
// level 1 and GetHard3 level 2.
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

float MathHelper::GetDistance(engine::Vec2 vec1, engine::Vec2 vec2) {
    // Points (0.5, 3) and (2, -1) are 1.5 apart. Ignoring y lets GetColStart compare columns
    // whatever the height of the marker.
    return std::fabs(vec1.x - vec2.x);
}

} // namespace KeloPuzzle
