// Opens the game scene on a new game's opening board, at the end of the first frame (after the
// board's set-up). Stands in for the game's life cycle until that controller runs the start.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"

namespace KeloPuzzle {

class GameBootstrap : public engine::ComponentOf<GameBootstrap, engine::Behaviour> {
public:
    /// False: the scene only builds the board's cells; the caller lays out the bricks (tests).
    bool m_StartNewGame = true;

    void Start() override;

private:
    engine::Routine OpenGame();
};

} // namespace KeloPuzzle
