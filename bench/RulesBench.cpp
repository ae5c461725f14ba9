// The rules model without a scene: one move with a cascade on a crowded board, and whole games of
// model moves chosen by a seeded policy. Allocations per move are counted after a warm-up game.
#include <algorithm>
#include <random>

#include <benchmark/benchmark.h>

#include "game/board/BoardRules.h"
#include "game/core/Controllers.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/rules/BoardModel.h"
#include "tests/support/engine/AllocationCounter.h"

namespace {

using namespace KeloPuzzle;

// Times the rules model on its own: one repeated move that clears at least twice, and whole games
// played to their end. ShippedRules supplies the configuration, CrowdedBoard fills a model,
// PolicyMove picks a legal slide, and Apply plays it into an Outcome that is reused between calls.
// Two generators are kept apart: this class feeds the model through its random interface, while a
// plain mt19937 drives board building and move choice. Fixed seeds repeat the same sequence on
// each entry into a benchmark.
class SeededRandom final : public Rules::IRandom {
public:
    explicit SeededRandom(uint32_t seed) : m_Engine(seed) {}
    int Range(int minInclusive, int maxExclusive) override {
        // The standard distribution includes both ends, hence the minus one: Range(0, 5) draws 0
        // to 4. The range must hold at least one value.
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(m_Engine);
    }
    float Range(float minInclusive, float maxInclusive) override {
        return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(m_Engine);
    }
    std::mt19937& Engine() { return m_Engine; }

private:
    std::mt19937 m_Engine;
};

const Rules::Config& ShippedRules() {
    // Static because Controllers is handed addresses into it, so it has to outlive every later
    // use. The benchmark library may enter a benchmark function several times, and the files are
    // still loaded only once.
    static GameDataFiles data = LoadGameDataFiles(DefaultAssetsDir());
    Controllers::Add<BoardData>(&data.Board);
    Controllers::Add<SpawnData>(&data.Spawn);
    Controllers::Add<GamePlayData>(&data.GamePlay);
    Controllers::Add<TutorialData>(&data.Tutorial);
    return GameRules();
}

/// A crowded random board: every row up to row 7 filled but for a gap or two.
void CrowdedBoard(Rules::BoardModel& model, std::mt19937& rng) {
    model.Reset();
    model.SetIdBase(1, 1);
    for (int r = -1; r < 8; ++r) {
        int col = 0;
        int gaps = 0;
        while (col < model.Width()) {
            // A brick covers size + 1 cells, from col to col + size. With width 8 and col 6 the
            // bound is 1, so the brick ends at column 7 at the furthest.
            const int size = std::uniform_int_distribution<int>(0, std::min(3, model.Width() - 1 - col))(rng);
            const bool gap = gaps < 2 && std::uniform_int_distribution<int>(0, 4)(rng) == 0;
            if (gap) {
                ++col;
                ++gaps;
                continue;
            }
            // With width 8 and no gap yet, size 3 at column 4 would end at column 7, so column 4
            // stays empty and the draw repeats from 5.
            if (gaps == 0 && col + size == model.Width() - 1) {
                ++col; // keep the row from being full already
                continue;
            }
            const int color =
                std::uniform_int_distribution<int>(0, 9)(rng) == 0 ? 5 : std::uniform_int_distribution<int>(0, 4)(rng);
            model.AddBrick({model.NewId(), size, r, col, color, 0, false});
            col += size + 1;
        }
    }
}

/// A seeded policy: a random board brick that can slide, to a random other column.
bool PolicyMove(const Rules::BoardModel& model, std::mt19937& rng, Rules::Move& move) {
    const int count = int(model.Bricks().size());
    if (count == 0) {
        return false;
    }
    // Starts at a random brick and wraps round, so each is tried at most once: with 7 bricks and
    // first 5 the order is 5, 6, 0, 1 and so on.
    const int first = std::uniform_int_distribution<int>(0, count - 1)(rng);
    for (int k = 0; k < count; ++k) {
        const Rules::Brick& b = model.Bricks()[size_t((first + k) % count)];
        if (b.row < 0) {
            continue;
        }
        const Rules::DragLimits limits = model.GetDragLimits(b);
        if (limits.colMin == limits.colMax) {
            continue;
        }
        // Draws from one value fewer and steps over the current column, so the other columns stay
        // equally likely. For limits 2 to 5 and colStart 3, a draw of 2 stays 2, 3 becomes 4 and 4
        // becomes 5.
        int to = std::uniform_int_distribution<int>(limits.colMin, limits.colMax - 1)(rng);
        if (to >= b.colStart) {
            ++to;
        }
        move = {b.row, b.colStart, to};
        return true;
    }
    return false;
}

void BM_ApplyWithCascade(benchmark::State& state) {
    const Rules::Config& rules = ShippedRules();
    Rules::BoardModel start(rules);
    Rules::BoardModel model(rules);
    Rules::Outcome out;
    SeededRandom random(5);
    std::mt19937 rng(9);
    Rules::Move cascade{};
    // Find a crowded board and a move whose outcome clears in two passes or more.
    for (bool found = false; !found;) {
        CrowdedBoard(start, rng);
        Rules::Move move;
        for (int tries = 0; tries < 40 && !found; ++tries) {
            if (!PolicyMove(start, rng, move)) {
                break;
            }
            // Trying the move on a copy leaves `start` as it was, so the timed loop can replay the
            // found move from the same board.
            model = start;
            model.SetRandom(&random);
            model.Apply(move, out);
            found = std::count_if(out.steps.begin(), out.steps.end(),
                                  [](const Rules::Step& s) { return s.kind == Rules::StepKind::Clear; }) >= 2;
            // Overwritten on each try; both loops end once found is set, so the last value is the
            // cascading move.
            cascade = move;
        }
    }
    int64_t applied = 0;
    engine::testing::AllocationScope counting;
    for (auto _ : state) {
        // The board copy is part of the measured time, since Apply changes the model and each
        // iteration needs the board back.
        model = start;
        model.SetRandom(&random);
        benchmark::DoNotOptimize(model.Apply(cascade, out));
        ++applied;
    }
    state.counters["allocs_per_apply"] = double(counting.Count()) / double(applied);
    state.counters["steps"] = double(out.steps.size());
}
BENCHMARK(BM_ApplyWithCascade)->Unit(benchmark::kMicrosecond);

void BM_WholeGame(benchmark::State& state) {
    const Rules::Config& rules = ShippedRules();
    Rules::BoardModel model(rules);
    Rules::Outcome out;
    SeededRandom random(1);
    std::mt19937 rng(2);
    auto play = [&](long* movesOut) {
        model.Reset();
        model.SetIdBase(1, 1);
        model.SetRandom(&random);
        model.GenerateRow(-1, random, out.generated);
        model.GenerateRow(0, random, out.generated);
        model.Push(out);
        long moves = 0;
        Rules::Move move;
        // A game ends on game over, at 5000 moves, or when no brick can slide.
        while (!model.isGameOver && moves < 5000 && PolicyMove(model, rng, move)) {
            model.Apply(move, out);
            ++moves;
        }
        *movesOut += moves;
    };
    // The warm-up game has its own counter, so its moves don't dilute the per-move figures.
    long warm = 0;
    play(&warm); // buffers reach their size
    long moves = 0;
    int64_t games = 0;
    engine::testing::AllocationScope counting;
    for (auto _ : state) {
        play(&moves);
        ++games;
    }
    state.counters["moves_per_game"] = double(moves) / double(games);
    state.counters["allocs_per_move"] = double(counting.Count()) / double(moves);
    state.counters["us_per_move"] =
        benchmark::Counter(double(moves), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
