// The hint's move search without a scene: the cost of one candidate (trial copy, settle pass, row
// count) and of a whole search on crowded boards, with allocations counted per candidate.
#include <algorithm>
#include <random>

#include <benchmark/benchmark.h>

#include "game/rules/HintSolver.h"
#include "tests/support/engine/AllocationCounter.h"

namespace {

using namespace KeloPuzzle;

Rules::Config HintConfig() {
    Rules::Config c;
    c.width = 8;
    c.height = 10;
    return c;
}

/// A crowded settled board: rows 0..8 laid bottom up, each with one or two gaps, every brick
/// resting on the row below.
void CrowdedBoard(Rules::BoardModel& model, std::mt19937& rng) {
    model.Reset();
    model.SetIdBase(1, 1);
    for (int r = -1; r < 9; ++r) {
        int col = 0;
        int gaps = 0;
        while (col < model.Width()) {
            const int size = std::uniform_int_distribution<int>(0, std::min(3, model.Width() - 1 - col))(rng);
            const bool gap = gaps < 2 && std::uniform_int_distribution<int>(0, 3)(rng) == 0;
            if (gap || (gaps == 0 && col + size == model.Width() - 1)) {
                ++col;
                ++gaps;
                continue;
            }
            Rules::Brick b{model.NewId(), size, r, col, std::uniform_int_distribution<int>(0, 4)(rng), 0, false};
            if (r > 0 && model.LandingRow(b) != r) {
                ++col; // it would hang over a gap
                continue;
            }
            model.AddBrick(b);
            col += size + 1;
        }
    }
}

void BM_HintOneCandidate(benchmark::State& state) {
    const Rules::Config config = HintConfig();
    Rules::BoardModel model(config);
    std::mt19937 rng(3);
    CrowdedBoard(model, rng);
    Rules::HintSolver solver;
    solver.Start(model);
    // The middle brick of the board and a column it can reach.
    size_t index = model.Bricks().size() / 2;
    const Rules::DragLimits limits = model.GetDragLimits(model.Bricks()[index]);
    const int col = limits.colMin == model.Bricks()[index].colStart ? limits.colMax : limits.colMin;
    int64_t runs = 0;
    engine::testing::AllocationScope counting;
    for (auto _ : state) {
        benchmark::DoNotOptimize(solver.TryMove(index, col));
        ++runs;
    }
    state.counters["allocs_per_candidate"] = double(counting.Count()) / double(runs);
    state.counters["bricks"] = double(model.Bricks().size());
}
BENCHMARK(BM_HintOneCandidate)->Unit(benchmark::kNanosecond);

void BM_HintWholeSearch(benchmark::State& state) {
    const Rules::Config config = HintConfig();
    Rules::BoardModel model(config);
    std::mt19937 rng(11);
    CrowdedBoard(model, rng);
    Rules::HintSolver solver;
    solver.Start(model);
    int64_t units = 0;
    int64_t searches = 0;
    for (auto _ : state) {
        solver.Start(model);
        while (solver.Step() != Rules::HintSolver::Work::Done) {
            ++units;
        }
        benchmark::DoNotOptimize(solver.Best());
        ++searches;
    }
    // One unit is one frame in the game: the search's length in frames.
    state.counters["frames_per_search"] = double(units) / double(searches);
    state.counters["bricks"] = double(model.Bricks().size());
}
BENCHMARK(BM_HintWholeSearch)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
