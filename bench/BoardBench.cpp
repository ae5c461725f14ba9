// The board's movements on a full board, in the running game scene: one settle pass (every brick
// visited, the falls put into one sequence), one push (every brick lifted one row), and generating
// one row. Each iteration starts from the same board; laying it out is not timed (and costs far
// more than the timed part, hence the fixed iteration counts).
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/spawn/SpawnController.h"
#include "tests/support/game/GameHarness.h"

namespace {

using KeloPuzzle::testing::BrickSpec;
using KeloPuzzle::testing::GameHarness;

/// Nine rows of three bricks each, none of them full, and a preview row. With `floating` the rows
/// are 1 to 9 over an empty row 0, so the settle pass moves every brick.
std::vector<BrickSpec> FullBoard(bool floating) {
    std::vector<BrickSpec> bricks;
    for (int r = 0; r < 9; ++r) {
        const int row = floating ? r + 1 : r;
        bricks.push_back({1, 0, row, r % 5});
        bricks.push_back({0, 2, row, (r + 1) % 5});
        bricks.push_back({2, 4, row, (r + 2) % 5});
    }
    bricks.push_back({3, 0, -1, 1});
    bricks.push_back({1, 5, -1, 2});
    return bricks;
}

void Reset(GameHarness& game, const std::vector<BrickSpec>& bricks) {
    engine::Tweens::KillAll();
    KeloPuzzle::Systems::Brick().RemoveAllbrick();
    KeloPuzzle::Systems::Grid().ResetEmptyGrid();
    game.BuildBoard(bricks);
}

void BM_SettlePass(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    GameHarness game{GameHarness::Options{1, false, {}}};
    const std::vector<BrickSpec> board = FullBoard(true);
    for (auto _ : state) {
        state.PauseTiming();
        Reset(game, board);
        state.ResumeTiming();
        game.BrickCtl().UpdateNewPos(false);
    }
    state.counters["bricks"] = double(board.size());
}
BENCHMARK(BM_SettlePass)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_Push(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    GameHarness game{GameHarness::Options{1, false, {}}};
    const std::vector<BrickSpec> board = FullBoard(false);
    for (auto _ : state) {
        state.PauseTiming();
        Reset(game, board);
        state.ResumeTiming();
        game.BrickCtl().SpawnNewRow();
    }
    state.counters["bricks"] = double(board.size());
}
BENCHMARK(BM_Push)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_GenerateRow(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    GameHarness game{GameHarness::Options{1, false, {}}};
    for (auto _ : state) {
        state.PauseTiming();
        KeloPuzzle::Systems::Brick().RemoveAllbrick();
        state.ResumeTiming();
        game.SpawnCtl().SpawnNewRow(-1);
    }
}
BENCHMARK(BM_GenerateRow)->Unit(benchmark::kMicrosecond)->Iterations(5000);

} // namespace

BENCHMARK_MAIN();
