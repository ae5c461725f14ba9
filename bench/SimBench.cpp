// The scenario runner: a run with no move (start-up of the game scene without pictures or sound)
// and the cost of one real move through the scene, from a fixed 80-move game.
#include <chrono>
#include <fstream>
#include <sstream>

#include <benchmark/benchmark.h>

#include "game/scenes/GameScenes.h"
#include "game/sim/Scenario.h"
#include "game/sim/SimRunner.h"
#include "tests/support/game/GameHarness.h"

namespace {

using namespace KeloPuzzle;

const GameLaunch& Launch() {
    return testing::ShippedLaunch();
}

Scenario Load(const char* name) {
    std::ifstream file(std::string(TILEWISE_SIM_SCENARIOS) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return ParseScenario(text.str(), Launch().Data.Board.width, Launch().Data.Board.height);
}

double RunSeconds(const Scenario& scenario) {
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    if (RunScenario(Launch(), scenario, out, err) != 0) {
        throw std::runtime_error(err.str());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SimNoMoves(benchmark::State& state) {
    const Scenario scenario = Load("opening-only.json");
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunSeconds(scenario));
    }
}
BENCHMARK(BM_SimNoMoves)->Unit(benchmark::kMillisecond);

// Each iteration plays the game and the same run without its moves: the difference over the
// number of moves is one move's time.
void BM_SimPerMove(benchmark::State& state) {
    const Scenario game = Load("seed-11.json");
    Scenario start = game;
    start.moves.clear();
    for (auto _ : state) {
        const double perMove = (RunSeconds(game) - RunSeconds(start)) / double(game.moves.size());
        state.SetIterationTime(std::max(perMove, 0.0));
    }
    state.counters["moves"] = double(game.moves.size());
}
// Manual time counts only the moves: a fixed count keeps the real time a run takes short.
BENCHMARK(BM_SimPerMove)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

// Reading a scenario of 300,000 moves: the text is parsed once and the moves held as moves.
void BM_ParseLongScenario(benchmark::State& state) {
    std::string text = R"({"seed":4,"moves":[)";
    for (int i = 0; i < 300000; ++i) {
        text += (i == 0 ? "" : ",") + std::string(R"({"row":)") + std::to_string(i % 4) + R"(,"colStart":)" +
                std::to_string(i % 8) + R"(,"to":)" + std::to_string((i * 3) % 8) + "}";
    }
    text += "]}";
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseScenario(text, Launch().Data.Board.width, Launch().Data.Board.height));
    }
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ParseLongScenario)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
