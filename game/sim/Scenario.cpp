// Reading a scenario: strict JSON, every field typed and in range, the board checked cell by cell.
#include "game/sim/Scenario.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "game/persistence/JsonRead.h"
#include "game/persistence/SaveGameData.h"

namespace KeloPuzzle {

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& message) {
    throw ScenarioError(message);
}

/// A value as a message quotes it, cut short when long.
std::string Shown(const json& value) {
    return JsonRead::Excerpt(value, 40);
}

int WholeNumber(const json& value, const std::string& name, int low, int high) {
    if (!value.is_number_integer()) {
        Fail(name + " must be a whole number, got " + Shown(value));
    }
    const bool inRange = value.is_number_unsigned() ? value.get<uint64_t>() <= uint64_t(high)
                                                    : value.get<int64_t>() >= low && value.get<int64_t>() <= high;
    if (!inRange) {
        Fail(name + " must be from " + std::to_string(low) + " to " + std::to_string(high) + ", got " + Shown(value));
    }
    return int(value.get<int64_t>());
}

/// The members of an object, each of which must be one of `known`; the missing ones of `required`
/// are refused.
void CheckMembers(const json& object, const std::string& where, const std::vector<std::string>& known,
                  const std::vector<std::string>& required) {
    if (!object.is_object()) {
        Fail(where + " must be an object, got " + Shown(object));
    }
    for (const auto& [key, value] : object.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            Fail(where + ": unknown field \"" + key + "\"");
        }
    }
    for (const std::string& key : required) {
        if (!object.contains(key)) {
            Fail(where + ": \"" + key + "\" is missing");
        }
    }
}

/// `where` then the field's name, as messages show it: board[2].size.
std::string Field(const std::string& where, const std::string& name) {
    return where + "." + name;
}

/// One element of "moves". Any whole numbers: a move that names no brick, or a column out of
/// reach, is played as an illegal move, not refused.
Rules::Move ReadMove(const json& m, size_t i) {
    const std::string where = "moves[" + std::to_string(i) + "]";
    CheckMembers(m, where, {"row", "colStart", "to"}, {"row", "colStart", "to"});
    constexpr int kFar = 1000000;
    return {WholeNumber(m["row"], Field(where, "row"), -kFar, kFar),
            WholeNumber(m["colStart"], Field(where, "colStart"), -kFar, kFar),
            WholeNumber(m["to"], Field(where, "to"), -kFar, kFar)};
}

} // namespace

Scenario ParseScenario(const std::string& text, int width, int height) {
    // The moves are read one by one as the text is parsed, so a long list is held as moves and
    // never as JSON. The first bad one is told where the checks below come to the moves.
    std::vector<Rules::Move> moves;
    std::optional<std::string> moveFault;
    const std::function<void(json&, size_t)> onMove = [&moves, &moveFault](json& m, size_t i) {
        if (moveFault) {
            return;
        }
        try {
            moves.push_back(ReadMove(m, i));
        } catch (const ScenarioError& e) {
            moveFault = e.what();
        }
    };
    json root;
    try {
        root = JsonRead::Parse<json>(text, "moves", onMove);
    } catch (const JsonRead::Error& e) {
        Fail(std::string("malformed JSON: ") + e.what());
    }
    if (!root.is_object()) {
        Fail("the scenario must be one JSON object, got " + std::string(root.type_name()));
    }
    CheckMembers(root, "the scenario", {"seed", "level", "board", "score", "combo", "moves"}, {});

    Scenario scenario;
    if (root.contains("seed")) {
        const json& seed = root["seed"];
        if (!seed.is_number_integer() || (!seed.is_number_unsigned() && seed.get<int64_t>() < 0)) {
            Fail("seed must be a whole number from 0 to " + std::to_string(std::numeric_limits<uint64_t>::max()) +
                 ", got " + Shown(seed));
        }
        scenario.seed = seed.get<uint64_t>();
    }
    if (root.contains("level")) {
        scenario.level = WholeNumber(root["level"], "level", 0, 2);
    }
    if (root.contains("score")) {
        scenario.score = WholeNumber(root["score"], "score", 0, kMaxSavedScore);
    }
    if (root.contains("combo")) {
        scenario.combo = WholeNumber(root["combo"], "combo", 0, Rules::kMaxCombo);
    }
    if (root.contains("board")) {
        const json& board = root["board"];
        if (!board.is_array()) {
            Fail("board must be a list of bricks, got " + Shown(board));
        }
        std::vector<BrickSave> bricks;
        for (size_t i = 0; i < board.size(); ++i) {
            const std::string where = "board[" + std::to_string(i) + "]";
            const json& b = board[i];
            CheckMembers(b, where, {"size", "row", "colStart", "color"}, {"size", "row", "colStart", "color"});
            // Only the types here; the ranges are the saved board's check below, with its messages.
            BrickSave save;
            constexpr int kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
            save.size = WholeNumber(b["size"], Field(where, "size"), kLow, kHigh);
            save.row = WholeNumber(b["row"], Field(where, "row"), kLow, kHigh);
            save.colStart = WholeNumber(b["colStart"], Field(where, "colStart"), kLow, kHigh);
            save.color = WholeNumber(b["color"], Field(where, "color"), kLow, kHigh);
            bricks.push_back(save);
        }
        // The board is resumed as a saved game: the saved game's own checks, with their messages.
        std::string fault = CheckBrickSaves(bricks, width, height);
        if (fault.empty()) {
            fault = CheckBoardAtRest(bricks, width, height);
        }
        if (!fault.empty()) {
            // "brick 2: ..." names the brick by its place in the list.
            if (fault.rfind("brick ", 0) == 0) {
                fault = "board[" + fault.substr(6, fault.find(':') - 6) + "]" + fault.substr(fault.find(':'));
            } else {
                fault = "board: " + fault;
            }
            Fail(fault);
        }
        scenario.board = std::move(bricks);
    }
    if (root.contains("moves")) {
        if (!root["moves"].is_array()) {
            Fail("moves must be a list of moves, got " + Shown(root["moves"]));
        }
        if (moveFault) {
            Fail(*moveFault);
        }
        scenario.moves = std::move(moves);
    }
    return scenario;
}

} // namespace KeloPuzzle
