// The rules' tables from the data records, and the rules' brick of a store record.
#include "game/board/BoardRules.h"

#include "engine/core/Log.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/Data/GameDataFiles.h"

namespace KeloPuzzle {

namespace {

// The record pointers the tables were built from, with copies of the board size and spawn text.
// The copies let GameRules notice a record whose contents changed while its address stayed the
// same.
struct RulesCache {
    const BoardData* board = nullptr;
    const SpawnData* spawn = nullptr;
    const GamePlayData* gamePlay = nullptr;
    const TutorialData* tutorial = nullptr;
    std::string spawnText;
    int width = 0;
    int height = 0;
    Rules::Config config;
};

// Starts from a default Config, so a table whose record is null keeps its default and nothing from
// an earlier build remains.
void Build(RulesCache& cache) {
    Rules::Config& c = cache.config;
    c = Rules::Config{};
    if (cache.board != nullptr) {
        c.width = cache.board->width;
        c.height = cache.board->height;
    }
    if (cache.spawn != nullptr) {
        try {
            // Parsing uses the width set above, so the board record has to be read first. If it
            // throws, the assignment never happens and the spawn table keeps its default.
            c.spawnTable = ParseSpawnTable(cache.spawn->dataSpawn, c.width);
        } catch (const DataError& e) {
            // The launcher checked the same text; only data set up by hand gets here.
            engine::Log::Error(e.what());
        }
    }
    if (cache.gamePlay != nullptr) {
        c.scoreThresholds = {cache.gamePlay->arrScoreDifficultLevel1, cache.gamePlay->arrScoreDifficultLevel2,
                             cache.gamePlay->arrScoreDifficultLevel3};
        c.rowThresholds = {cache.gamePlay->arrDifficultLevel1, cache.gamePlay->arrDifficultLevel2,
                           cache.gamePlay->arrDifficultLevel3};
    }
    if (cache.tutorial != nullptr) {
        // Each data row adds one rules row, even when it holds no bricks, so row indexes agree in
        // both lists.
        for (const RowDataTut& row : cache.tutorial->dataTut) {
            std::vector<Rules::RowBrick>& out = c.tutorialRows.emplace_back();
            for (const BrickDataTut& b : row.rowData) {
                out.push_back({int(b.size), b.colStart, b.color});
            }
        }
    }
}

} // namespace

// Returns the same static object on each call and rebuilds it in place, so a reference held by a
// model stays valid and sees the new tables.
const Rules::Config& GameRules() {
    static RulesCache cache;
    const auto* board = Controllers::Get<BoardData>();
    const auto* spawn = Controllers::Get<SpawnData>();
    const auto* gamePlay = Controllers::Get<GamePlayData>();
    const auto* tutorial = Controllers::Get<TutorialData>();
    // The gameplay and tutorial records are compared by address, the board and spawn records by
    // address and content.
    const bool same = board == cache.board && spawn == cache.spawn && gamePlay == cache.gamePlay &&
                      tutorial == cache.tutorial &&
                      (board == nullptr || (board->width == cache.width && board->height == cache.height)) &&
                      (spawn == nullptr || spawn->dataSpawn == cache.spawnText);
    if (!same) {
        cache.board = board;
        cache.spawn = spawn;
        cache.gamePlay = gamePlay;
        cache.tutorial = tutorial;
        cache.spawnText = spawn ? spawn->dataSpawn : std::string();
        cache.width = board ? board->width : 0;
        cache.height = board ? board->height : 0;
        Build(cache);
    }
    return cache.config;
}

// Works on a local cache and returns a copy, so the tables behind GameRules are untouched. The
// comparison copies stay unset because Build does not read them.
Rules::Config RulesConfigOf(const GameDataFiles& data) {
    RulesCache cache;
    cache.board = &data.Board;
    cache.spawn = &data.Spawn;
    cache.gamePlay = &data.GamePlay;
    cache.tutorial = &data.Tutorial;
    Build(cache);
    return cache.config;
}

} // namespace KeloPuzzle
