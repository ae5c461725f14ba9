// The headless scenario runner: plays a scenario's moves in the real game scene, each through the
// pointer (press on the brick, drag, release) on the simulated clock and run to rest, and prints
// the starting state and one JSON object per move as JSON Lines.
#pragma once

#include <iosfwd>

#include "game/rules/Rules.h"
#include "game/scenes/GameScenes.h"
#include "game/sim/Scenario.h"

namespace KeloPuzzle {

/// Plays `scenario` (the data files and settings of `launch`) and writes its lines to `out`.
/// Returns 0; 1 with a message on `err` when the scene does not do what the run needs (a press
/// that picks nothing, a board that does not come to rest). With `rests`, the frame and clock each
/// line's board came to rest at are written there, a line each (to compare how runs went).
int RunScenario(const GameLaunch& launch, const Scenario& scenario, std::ostream& out, std::ostream& err,
                std::ostream* rests = nullptr);

} // namespace KeloPuzzle
