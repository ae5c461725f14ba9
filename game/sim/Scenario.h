// A scenario for the headless runner: an optional seed, difficulty level, board, score and combo,
// and a list of moves, read from one JSON object and checked against the board's size and rules.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/persistence/BrickSave.h"
#include "game/rules/Rules.h"

namespace KeloPuzzle {

struct Scenario {
    /// Absent: the seed the runner is given (0 from the command line).
    std::optional<uint64_t> seed;
    /// The difficulty level 0..2; absent: the level the game sets.
    std::optional<int> level;
    /// Absent: the opening board of the seed. Row -1 is the preview row.
    std::optional<std::vector<BrickSave>> board;
    int score = 0;
    int combo = 0;
    std::vector<Rules::Move> moves;
};

/// A scenario that cannot be played; what() names what is wrong.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads and checks a scenario for a board `width` x `height`. Throws ScenarioError for malformed
/// JSON (as JsonRead refuses it: also a NUL byte, a repeated key, too deep a nesting, a number
/// beyond a double), unknown or mistyped fields, values out of range, a board that is not legal (a
/// brick outside the board, two bricks on one cell, a bad size or colour) and a board the game
/// could not be idle on (a brick with nothing under it, a full row, a brick on the top row, no
/// preview row): the checks a saved game passes before it is resumed.
Scenario ParseScenario(const std::string& text, int width, int height);

} // namespace KeloPuzzle
