// The saved game as the game resumes it: the stored record text read by the store's JSON service,
// converted to the record, held to the saved-game check on the shipped board, and, when it passes,
// rebuilt in the rules model. A record the check lets through must be a board the rules can take
// brick by brick and that is at rest (nothing falls, no row clears, the game is not over);
// then one legal move is played on it, so the score and combo it holds go through a clear.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/persistence/JsonDotNetModule.h"
#include "game/persistence/JsonValue.h"
#include "game/persistence/SaveGameData.h"
#include "game/rules/BoardModel.h"

namespace {

using namespace KeloPuzzle;

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "saved game: the check let through a record the rules refuse: %s\n", what.c_str());
    std::abort();
}

/// The rules' tables of the shipped data files.
const Rules::Config& ShippedRules() {
    static const Rules::Config config = [] {
        const GameDataFiles data = LoadGameDataFiles(TILEWISE_FUZZ_ASSETS);
        Rules::Config c;
        c.width = data.Board.width;
        c.height = data.Board.height;
        c.spawnTable = ParseSpawnTable(data.Spawn.dataSpawn, c.width);
        c.scoreThresholds = {data.GamePlay.arrScoreDifficultLevel1, data.GamePlay.arrScoreDifficultLevel2,
                             data.GamePlay.arrScoreDifficultLevel3};
        c.rowThresholds = {data.GamePlay.arrDifficultLevel1, data.GamePlay.arrDifficultLevel2,
                           data.GamePlay.arrDifficultLevel3};
        if (const std::string fault = c.Check(); !fault.empty()) {
            std::fprintf(stderr, "saved game: the shipped rules do not check: %s\n", fault.c_str());
            std::abort();
        }
        return c;
    }();
    return config;
}

/// Draws that depend only on the record, so a finding replays.
class Draws : public Rules::IRandom {
public:
    int Range(int minInclusive, int maxExclusive) override {
        return maxExclusive <= minInclusive ? minInclusive
                                            : minInclusive + int(Next() % uint32_t(maxExclusive - minInclusive));
    }
    float Range(float minInclusive, float maxInclusive) override {
        return minInclusive + (maxInclusive - minInclusive) * float(Next() % 1001) / 1000.0f;
    }

private:
    uint32_t Next() {
        m_State = m_State * 1664525u + 1013904223u;
        return m_State >> 8;
    }
    uint32_t m_State = 1;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpProcess();
    const Rules::Config& rules = ShippedRules();
    const std::optional<nlohmann::ordered_json> json = JsonDotNetModule().Parse(fuzz::Text(data, size));
    if (!json) {
        return 0;
    }
    const std::optional<SaveGameData> save = JsonValue::To<SaveGameData>(*json, "the saved game");
    if (!save || !CheckSaveGameData(*save, rules.width, rules.height).empty()) {
        return 0;
    }

    Rules::BoardModel model(rules);
    Draws draws;
    model.SetRandom(&draws);
    int id = 1;
    for (const BrickSave& s : save->brickSaves) {
        const Rules::Brick brick{id++, s.size, s.row, s.colStart, s.color, 0, false};
        if (const std::string fault = model.IsValidBrick(brick); !fault.empty()) {
            Broken(fault);
        }
        model.AddBrick(brick);
    }
    model.score = save->score;
    model.combo = save->combo;
    Rules::Outcome out;
    // Up to the first rest: no brick falls, no row clears, the game is not over. (A board below
    // the row target is then pushed, as after any move: that is the rules going on, not a fault.)
    model.Settle(false, out);
    for (const Rules::Step& step : out.steps) {
        if (step.kind == Rules::StepKind::Rest) {
            if (step.isGameOver) {
                Broken("the game is over on it");
            }
            break;
        }
        if (step.kind == Rules::StepKind::Clear ||
            (step.kind == Rules::StepKind::Settle && step.falls.begin != step.falls.end)) {
            Broken("it was not at rest");
        }
    }
    for (const Rules::Brick& b : model.Bricks()) {
        if (b.row < 0) {
            continue;
        }
        const Rules::DragLimits limits = model.GetDragLimits(b);
        const int to = limits.colMin != b.colStart ? limits.colMin : limits.colMax;
        if (to != b.colStart) {
            const int before = model.score;
            model.Apply({b.row, b.colStart, to}, out);
            if (model.score < before) {
                Broken("the score fell after a move");
            }
            break;
        }
    }
    return 0;
}
