// The saved game: score, continue flag, combo and every brick, as the encrypted store keeps it,
// read back strictly: every member present and a whole number within int.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/persistence/BrickSave.h"
#include "game/persistence/JsonRead.h"
#include "game/persistence/JsonValue.h"

namespace KeloPuzzle {

namespace detail {
/// The member `name` of a saved record as an int: present, a whole number, within int. Anything
/// else (1.5, 4294967296, "3") is refused rather than cut to fit.
template <class Json> int SavedInt(const Json& json, const char* name) {
    if (!json.is_object() || !json.contains(name)) {
        throw JsonValue::RecordError(std::string("\"") + name + "\" is missing");
    }
    const std::optional<int64_t> n = JsonRead::WholeNumber(json.at(name));
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
        throw JsonValue::RecordError(std::string("\"") + name + "\" is not a whole number within int");
    }
    return int(*n);
}
} // namespace detail

TILEWISE_JSON_ENABLE_IF_JSON(Json) void to_json(Json& json, const BrickSave& b) {
    json["size"] = b.size;
    json["row"] = b.row;
    json["colStart"] = b.colStart;
    json["color"] = b.color;
}

TILEWISE_JSON_ENABLE_IF_JSON(Json) void from_json(const Json& json, BrickSave& b) {
    b.size = detail::SavedInt(json, "size");
    b.row = detail::SavedInt(json, "row");
    b.colStart = detail::SavedInt(json, "colStart");
    b.color = detail::SavedInt(json, "color");
}

struct SaveGameData {
    int score = 0;
    int countContinue = 0;
    int combo = 0;
    std::vector<BrickSave> brickSaves;

    TILEWISE_JSON_ENABLE_IF_JSON(Json) friend void to_json(Json& json, const SaveGameData& d) {
        json["score"] = d.score;
        json["countContinue"] = d.countContinue;
        json["combo"] = d.combo;
        json["brickSaves"] = d.brickSaves;
    }
    /// The record's compact JSON text, byte for byte what its JSON (to_json) serializes to,
    /// appended to `out`: the save made at every rest builds no JSON on the way.
    friend void AppendJsonText(std::string& out, const SaveGameData& d);
    TILEWISE_JSON_ENABLE_IF_JSON(Json) friend void from_json(const Json& json, SaveGameData& d) {
        d.score = detail::SavedInt(json, "score");
        d.countContinue = detail::SavedInt(json, "countContinue");
        d.combo = detail::SavedInt(json, "combo");
        if (!json.contains("brickSaves") || !json.at("brickSaves").is_array()) {
            throw JsonValue::RecordError("\"brickSaves\" is not a list of bricks");
        }
        d.brickSaves = json.at("brickSaves").template get<std::vector<BrickSave>>();
    }
};

/// The highest score a saved game or a scenario may hold: far above any game, and far enough below
/// the largest int that the clears of the next moves cannot overflow it.
inline constexpr int kMaxSavedScore = 1'000'000'000;

/// Empty when the record can be resumed on a board of width x height: score 0..kMaxSavedScore,
/// combo 0..10, the continue flag 0 or 1, bricks that fit the board (CheckBrickSaves) and a board
/// the game can be at rest on (CheckBoardAtRest). Else what is wrong.
std::string CheckSaveGameData(const SaveGameData& data, int width, int height);
/// The bricks fit the board: inside it (row -1 the preview row), no two on a cell, sizes 0..3 and
/// colours 0..5. Else what is wrong, naming the brick ("brick 2: ...").
std::string CheckBrickSaves(const std::vector<BrickSave>& brickSaves, int width, int height);
/// Bricks that fit the board (CheckBrickSaves) are a board the game rests on between moves:
/// nothing on the top row (the game would be over), every brick on row 0 or over a brick, no full
/// row (the game clears one before it rests), and a preview row of at least one brick. Else what
/// is wrong. The scenario runner and the saved game's check both hold a board to these rules: the
/// rules model's own CheckAtRest on the bricks in their order.
std::string CheckBoardAtRest(const std::vector<BrickSave>& bricks, int width, int height);

} // namespace KeloPuzzle
