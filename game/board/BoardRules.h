// Where the board's rules meet the game: the rules' tables from the data records (BoardState holds
// the model itself).
#pragma once

#include "game/rules/BoardModel.h"

namespace KeloPuzzle {

struct GameDataFiles;

/// The rules' tables built from the registry's data records (board, spawn table, thresholds,
/// tutorial rows). Rebuilt when the records change.
const Rules::Config& GameRules();

/// The same tables built from a set of data files, for code that plays the rules with no scene.
Rules::Config RulesConfigOf(const GameDataFiles& data);

} // namespace KeloPuzzle
