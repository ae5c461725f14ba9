// What a saved game must be to be resumed. Every bound is written so that no sum can overflow:
// the values come from a store anyone can edit.
#include "game/persistence/SaveGameData.h"

#include <charconv>
#include <cstdint>

#include "game/rules/BoardModel.h"
#include "game/rules/Rules.h"

namespace KeloPuzzle {

namespace {
void AppendMember(std::string& out, const char* name, int value) {
    out += '"';
    out += name;
    out += "\":";
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}
} // namespace

// The members in to_json's order, as nlohmann's compact dump writes them.
void AppendJsonText(std::string& out, const SaveGameData& d) {
    out.reserve(out.size() + 64 + d.brickSaves.size() * 48);
    out += '{';
    AppendMember(out, "score", d.score);
    out += ',';
    AppendMember(out, "countContinue", d.countContinue);
    out += ',';
    AppendMember(out, "combo", d.combo);
    out += ",\"brickSaves\":[";
    for (size_t i = 0; i < d.brickSaves.size(); ++i) {
        const BrickSave& b = d.brickSaves[i];
        out += i == 0 ? "{" : ",{";
        AppendMember(out, "size", b.size);
        out += ',';
        AppendMember(out, "row", b.row);
        out += ',';
        AppendMember(out, "colStart", b.colStart);
        out += ',';
        AppendMember(out, "color", b.color);
        out += '}';
    }
    out += "]}";
}

std::string CheckSaveGameData(const SaveGameData& data, int width, int height) {
    if (data.score < 0) {
        return "score " + std::to_string(data.score) + " is negative";
    }
    if (data.score > kMaxSavedScore) {
        return "score " + std::to_string(data.score) + " is above " + std::to_string(kMaxSavedScore) +
               " (the next clears could overflow it)";
    }
    if (data.combo < 0 || data.combo > Rules::kMaxCombo) {
        return "combo " + std::to_string(data.combo) + " is not 0.." + std::to_string(Rules::kMaxCombo);
    }
    if (data.countContinue != 0 && data.countContinue != 1) {
        return "countContinue " + std::to_string(data.countContinue) + " is not 0 or 1";
    }
    if (std::string fault = CheckBrickSaves(data.brickSaves, width, height); !fault.empty()) {
        return fault;
    }
    return CheckBoardAtRest(data.brickSaves, width, height);
}

namespace {

/// The rules' settings of an empty board of that size to check bricks on, or why there can be
/// none. A model keeps a reference to its settings: they live with the caller.
std::string BoardConfig(int width, int height, Rules::Config& config) {
    if (width <= 0 || height <= 0) {
        return "the board is not set up";
    }
    if (width > Rules::kMaxWidth) {
        return "the board is " + std::to_string(width) + " columns wide, more than " + std::to_string(Rules::kMaxWidth);
    }
    config.width = width;
    config.height = height;
    return {};
}

} // namespace

std::string CheckBrickSaves(const std::vector<BrickSave>& brickSaves, int width, int height) {
    Rules::Config config;
    if (std::string fault = BoardConfig(width, height, config); !fault.empty()) {
        return fault;
    }
    // The rules' own check of a brick on a board, each brick against those before it.
    Rules::BoardModel model(config);
    for (size_t i = 0; i < brickSaves.size(); ++i) {
        const BrickSave& s = brickSaves[i];
        const Rules::Brick brick{model.NewId(), s.size, s.row, s.colStart, s.color};
        if (std::string fault = model.IsValidBrick(brick); !fault.empty()) {
            return "brick " + std::to_string(i) + ": " + fault;
        }
        model.AddBrick(brick);
    }
    return {};
}

std::string CheckBoardAtRest(const std::vector<BrickSave>& bricks, int width, int height) {
    Rules::Config config;
    if (std::string fault = BoardConfig(width, height, config); !fault.empty()) {
        return fault;
    }
    Rules::BoardModel model(config);
    for (const BrickSave& b : bricks) {
        model.AddBrick({model.NewId(), b.size, b.row, b.colStart, b.color});
    }
    return model.CheckAtRest();
}

} // namespace KeloPuzzle
