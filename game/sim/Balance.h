// The balance simulator: whole games played on the rules model alone with the bot's policy (no
// scene, no animation), as the game plays them with no continue, and their figures per difficulty
// level, so a designer who changes the data files sees what the change does to a game.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/rules/BoardModel.h"

namespace KeloPuzzle {

/// The figures of one game.
struct BalanceGame {
    int score = 0;
    /// Moves played to the game over.
    int moves = 0;
    int rowsCleared = 0;
    /// The largest combo a clearing pass reached.
    int largestCombo = 0;
    /// Clearing passes in which an electro brick of a full row took others with it.
    int electroChains = 0;
    /// The game was stopped at the move limit before it ended.
    bool capped = false;
};

/// Moves after which a game that has not ended is stopped and counted as capped.
inline constexpr int kBalanceMoveLimit = 20000;

/// One game at difficulty `level` (0..2) from seed `seed`: the rows drawn from the stream the game
/// seeds with it (RandomStream) and the moves from a BotPolicy with the same seed, so the game is
/// the one `tilewise --bot --seed <seed>` plays in the scene. `moves`, when given, receives them.
BalanceGame PlayBalanceGame(const Rules::Config& config, int level, uint64_t seed,
                            std::vector<Rules::Move>* moves = nullptr);

/// The games of one level: game i from seed `seed` + i.
struct BalanceLevel {
    int level = 0;
    std::vector<BalanceGame> games;
};

/// `count` games of each level in `levels`, spread over up to `threads` worker threads (each game
/// is a function of its seed alone, so the result is the same for any number of threads).
std::vector<BalanceLevel> PlayBalance(const Rules::Config& config, const std::vector<int>& levels, int count,
                                      uint64_t seed, int threads);

/// Mean, median and the 10th and 90th percentiles (nearest rank) of some values.
struct Spread {
    double mean = 0.0;
    double median = 0.0;
    double p10 = 0.0;
    double p90 = 0.0;
};
Spread SpreadOf(std::vector<double> values);

/// The JSON the command prints: {"games","seed","levels":[{"level","games","capped","score",
/// "moves","rowsCleared","largestCombo","electroChains"}]}, each figure as {mean,median,p10,p90}.
nlohmann::ordered_json BalanceReport(const std::vector<BalanceLevel>& levels, int count, uint64_t seed);

/// Draws the score and game-length distributions of each level (a histogram each, one row per
/// level) into a PNG file. False with `error` set when the file cannot be written.
bool DrawBalancePlot(const std::vector<BalanceLevel>& levels, const std::string& path, std::string& error);

} // namespace KeloPuzzle
