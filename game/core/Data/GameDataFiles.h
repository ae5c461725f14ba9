// Loads the game's data files (board, spawn table, thresholds, effects, hint, tutorial, storage keys)
// from a folder and checks every value before the game sees it.
#pragma once

#include <filesystem>

#include "game/core/Data/DataRecords.h"
#include "game/core/Data/JsonFile.h"

namespace KeloPuzzle {

/// The file-backed parts of the data records, checked.
struct GameDataFiles {
    BoardData Board;
    SpawnData Spawn;
    GamePlayData GamePlay;
    StringData Strings;
    EffectData Effects;
    HintData Hint;
    TutorialData Tutorial;
};

/// The tutorial script uses this many prepared rows.
constexpr int kTutorialRowsUsed = 7;
/// The tutorial script has this many guided moves.
constexpr int kTutorialSteps = 2;
/// The farthest the tutorial's hand may sweep from the board's centre: half the 1080-unit canvas.
constexpr float kHandReach = 540.0f;
/// The row generator draws pattern indices up to 19.
constexpr int kMinSpawnPatterns = 20;

/// Reads every file under `dir`. Throws DataError naming the file, the field and what was expected.
GameDataFiles LoadGameDataFiles(const std::filesystem::path& dir);

/// The spawn table checked against the board width: at least 20 patterns of widths 1..4 whose sum
/// fits the width. Throws DataError (for `fileName`) otherwise.
std::vector<std::vector<int>> ParseSpawnTable(const std::string& jsonText, int boardWidth,
                                              const std::string& fileName = "spawn.json");

/// Where the data files are: $TILEWISE_ASSETS, else the folder the build was configured with.
std::filesystem::path DefaultAssetsDir();

} // namespace KeloPuzzle
