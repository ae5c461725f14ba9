// Where the board's rules meet the game: the rules' tables from the data records, and a rules
// model loaded from the component store (bricks in the store's order, score, combo, counters).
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

/// Loads the store's bricks and counters into `model`. Bricks the rules create get negative ids,
/// which the view replaces with the ids of the objects it makes for them.
void LoadModelFromStore(Rules::BoardModel& model);

/// The rules' brick of a store record.
Rules::Brick ToRulesBrick(const Component::Brick& brick);

} // namespace KeloPuzzle
