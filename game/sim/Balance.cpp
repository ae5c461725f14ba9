// The balance simulator's games (a new game's opening rows and push, then the bot's moves to the
// game over, with the figures read off each outcome's steps) and their summary.
#include "game/sim/Balance.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "game/core/RandomHelper.h"
#include "game/rules/BotPolicy.h"

namespace KeloPuzzle {

// Plays whole games on the rules model and reduces them to figures: PlayBalance shares the games
// among threads, PlayBalanceGame plays one from its seed, and BalanceReport turns each level's
// games into spreads through SpreadOf. The row stream and the policy get the same seed but are
// separate objects, and the opening push is noted before the first move, so its clears count. Game
// over is tested before the limit, so a game that ends on move 20000 is not capped. A game also
// stops, uncapped, when the policy finds no move or the model refuses it.
BalanceGame PlayBalanceGame(const Rules::Config& config, int level, uint64_t seed, std::vector<Rules::Move>* moves) {
    BalanceGame game;
    Rules::BoardModel model(config);
    RandomStream rows(seed);
    Rules::BotPolicy policy(seed);
    Rules::Outcome out;
    model.SetIdBase(1, 1);
    model.level = level;
    // A new game: the preview row and the first board row, then a push with the loop after it.
    std::vector<Rules::NewBrick> made;
    model.GenerateRow(Rules::kPreviewRow, rows, made);
    model.GenerateRow(0, rows, made);
    model.SetRandom(&rows);
    model.Push(out);
    auto note = [&game](const Rules::Outcome& o) {
        for (const Rules::Step& step : o.steps) {
            if (step.kind == Rules::StepKind::Clear) {
                game.rowsCleared += step.fullRows.Count();
                game.largestCombo = std::max(game.largestCombo, step.combo);
                game.electroChains += step.isHaveBrickElectro ? 1 : 0;
            }
        }
    };
    note(out);
    while (!model.isGameOver) {
        if (game.moves >= kBalanceMoveLimit) {
            game.capped = true;
            break;
        }
        const std::optional<Rules::Move> move = policy.Choose(model);
        if (!move || !model.Apply(*move, out)) {
            break;
        }
        ++game.moves;
        if (moves != nullptr) {
            moves->push_back(*move);
        }
        note(out);
    }
    game.score = model.score;
    return game;
}

// The slots for all games are made before a thread starts, so no vector grows while workers write.
// With count 3, k = 7 is game 1 of the third level, played from seed + 1, so the levels share the
// same seeds. A count of zero or less makes total 0: the loop body, with its division by count,
// does not run.
std::vector<BalanceLevel> PlayBalance(const Rules::Config& config, const std::vector<int>& levels, int count,
                                      uint64_t seed, int threads) {
    std::vector<BalanceLevel> result;
    for (int level : levels) {
        result.push_back({level, std::vector<BalanceGame>(size_t(std::max(count, 0)))});
    }
    const size_t total = result.size() * size_t(std::max(count, 0));
    // No more workers than games, but at least one, since the calling thread takes share 0 itself.
    const size_t workers = std::clamp<size_t>(size_t(std::max(threads, 1)), 1, std::max<size_t>(total, 1));
    // Worker w plays games w, w + workers, ...: each writes only its own slots.
    auto work = [&](size_t first) {
        for (size_t k = first; k < total; k += workers) {
            BalanceLevel& l = result[k / size_t(count)];
            const size_t i = k % size_t(count);
            l.games[i] = PlayBalanceGame(config, l.level, seed + i);
        }
    };
    std::vector<std::thread> pool;
    for (size_t w = 1; w < workers; ++w) {
        pool.emplace_back(work, w);
    }
    work(0);
    for (std::thread& t : pool) {
        t.join();
    }
    return result;
}

// Takes its values by copy because it sorts them; an empty list gives all zeros.
Spread SpreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty()) {
        return s;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    double sum = 0.0;
    for (double v : values) {
        sum += v;
    }
    s.mean = sum / double(n);
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    // Nearest rank: with 25 values p10 is ceil(2.5) = 3, the third smallest, and p90 is ceil(22.5)
    // = 23. The clamp keeps the rank within 1..n.
    auto rank = [&](double p) {
        const size_t r = size_t(std::ceil(p * double(n)));
        return values[std::clamp<size_t>(r, 1, n) - 1];
    };
    s.p10 = rank(0.1);
    s.p90 = rank(0.9);
    return s;
}

namespace {

// The percentiles go out unrounded because they are values of the int field itself, not averages.
nlohmann::ordered_json SpreadJson(const std::vector<BalanceGame>& games, int BalanceGame::*field) {
    std::vector<double> values;
    values.reserve(games.size());
    for (const BalanceGame& g : games) {
        values.push_back(double(g.*field));
    }
    const Spread s = SpreadOf(std::move(values));
    // Two decimals are plenty for a mean and keep the output the same on every machine.
    auto round2 = [](double v) { return std::round(v * 100.0) / 100.0; };
    return nlohmann::ordered_json{
        {"mean", round2(s.mean)}, {"median", round2(s.median)}, {"p10", s.p10}, {"p90", s.p90}};
}

} // namespace

nlohmann::ordered_json BalanceReport(const std::vector<BalanceLevel>& levels, int count, uint64_t seed) {
    nlohmann::ordered_json report{{"games", count}, {"seed", seed}, {"levels", nlohmann::ordered_json::array()}};
    for (const BalanceLevel& l : levels) {
        // Capped games stay in the spreads below; this count tells how many of them were cut
        // short.
        const auto capped =
            std::count_if(l.games.begin(), l.games.end(), [](const BalanceGame& g) { return g.capped; });
        report["levels"].push_back(
            nlohmann::ordered_json{{"level", l.level},
                                   {"games", l.games.size()},
                                   {"capped", capped},
                                   {"score", SpreadJson(l.games, &BalanceGame::score)},
                                   {"moves", SpreadJson(l.games, &BalanceGame::moves)},
                                   {"rowsCleared", SpreadJson(l.games, &BalanceGame::rowsCleared)},
                                   {"largestCombo", SpreadJson(l.games, &BalanceGame::largestCombo)},
                                   {"electroChains", SpreadJson(l.games, &BalanceGame::electroChains)}});
    }
    return report;
}

} // namespace KeloPuzzle
