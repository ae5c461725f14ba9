// Where the board's rules meet the game: the rules' tables from the data records, and the rules'
// brick of a store record (BoardState holds the model itself).
#pragma once

#include "game/core/Component/Records.h"
#include "game/rules/BoardModel.h"

namespace KeloPuzzle {

struct GameDataFiles;

/// The rules' tables built from the registry's data records (board, spawn table, thresholds,
/// tutorial rows). Rebuilt when the records change.
const Rules::Config& GameRules();

/// The same tables built from a set of data files, for code that plays the rules with no scene.
Rules::Config RulesConfigOf(const GameDataFiles& data);

/// The rules' brick of a store record.
Rules::Brick ToRulesBrick(const Component::Brick& brick);

} // namespace KeloPuzzle
