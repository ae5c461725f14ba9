// The stateless board rules, created once and shared: Systems::Grid() and Systems::Brick().
#pragma once

#include "game/board/BrickSystem.h"
#include "game/board/GridSystem.h"

namespace KeloPuzzle {

class Systems {
public:
    static GridSystem& Grid() {
        static GridSystem grid;
        return grid;
    }
    static BrickSystem& Brick() {
        static BrickSystem brick;
        return brick;
    }
};

} // namespace KeloPuzzle
