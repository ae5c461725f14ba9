// The difficulty curves: which row patterns a new row draws from and the electro chance (the points
// per cell and the row target are the rules model's), and the horizontal distance used to snap a
// dragged brick.
#pragma once

#include <array>

#include "engine/core/Math.h"

namespace KeloPuzzle {

class MathHelper {
public:
    /// Inclusive [low, high] windows of pattern indices for difficulty levels 0, 1 and 2.
    static std::array<int, 2> GetHard1(int currentScore);
    static std::array<int, 2> GetHard2(int currentScore);
    static std::array<int, 2> GetHard3(int currentScore);
    /// The window of `difficult` (a level outside 0..2 takes GetHard1).
    static std::array<int, 2> GetHard(int difficult, int currentScore);

    /// Electro chance in percent.
    static float RatioElectrobrick(int difficult, int score);

    /// |vec1.x - vec2.x|; y is ignored.
    static float GetDistance(engine::Vec2 vec1, engine::Vec2 vec2);
};

} // namespace KeloPuzzle
