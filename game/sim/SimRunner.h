// The headless scenario runner: plays a scenario's moves in the real game scene, each through the
// pointer (press on the brick, drag, release) on the simulated clock and run to rest, and prints
// the starting state and one JSON object per move as JSON Lines.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <random>

#include "game/rules/Rules.h"
#include "game/scenes/GameScenes.h"
#include "game/sim/Scenario.h"

namespace KeloPuzzle {

/// Where the rules' draws come from in a run: a generator of their own, seeded by the scenario's
/// seed, so the particles and sounds that also draw numbers cannot shift a row. A rules model
/// given one with the same seed draws the same rows.
class SimRandom final : public Rules::IRandom {
public:
    explicit SimRandom(uint64_t seed) : m_Engine(seed) {}
    int Range(int minInclusive, int maxExclusive) override;
    float Range(float minInclusive, float maxInclusive) override;

private:
    std::mt19937_64 m_Engine;
};

/// Plays `scenario` (the data files and settings of `launch`) and writes its lines to `out`.
/// Returns 0; 1 with a message on `err` when the scene does not do what the run needs (a press
/// that picks nothing, a board that does not come to rest).
int RunScenario(const GameLaunch& launch, const Scenario& scenario, std::ostream& out, std::ostream& err);

} // namespace KeloPuzzle
