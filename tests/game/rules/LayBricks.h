// A board laid out by a rules test: bricks as { size, row, colStart }, colour 0, ids from 1, each
// one checked legal as it is added.
#pragma once

#include <initializer_list>

#include <gtest/gtest.h>

#include "game/rules/BoardModel.h"

namespace KeloPuzzle::Rules::testing {

struct B {
    int size, row, colStart;
};

inline void LayBricks(BoardModel& model, std::initializer_list<B> bricks) {
    model.Reset();
    int id = 1;
    for (const B& b : bricks) {
        Brick brick{id++, b.size, b.row, b.colStart, 0, 0, false};
        ASSERT_EQ(model.IsValidBrick(brick), "") << b.row << "," << b.colStart;
        model.AddBrick(brick);
    }
}

} // namespace KeloPuzzle::Rules::testing
