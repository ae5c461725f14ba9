// Checked loading of the data files.
#include "game/core/Data/GameDataFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "engine/platform/Notices.h"
#include "game/persistence/JsonRead.h"
#include "game/rules/BrickPalette.h"

namespace KeloPuzzle {

namespace {

/// The longest notice text: two lines of the banner at its smallest type.
constexpr size_t kMaxNoticeLength = 100;

/// Characters of a UTF-8 text (the parser has checked the encoding).
size_t CodePoints(const std::string& text) {
    // Counts the bytes that do not have the form 10xxxxxx, so a character counts once, by its lead
    // byte, however long it is: the two bytes C3 A9 count as 1.
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

BoardData LoadBoard(const JsonFile& f) {
    BoardData d;
    d.width = f.Int("width", 4, 16);
    d.height = f.Int("height", 6, 24);
    return d;
}

GamePlayData LoadGamePlay(const JsonFile& f) {
    GamePlayData d;
    d.arrScoreDifficultLevel1 = f.AscendingInts("arrScoreDifficultLevel1");
    d.arrScoreDifficultLevel2 = f.AscendingInts("arrScoreDifficultLevel2");
    d.arrScoreDifficultLevel3 = f.AscendingInts("arrScoreDifficultLevel3");
    d.arrDifficultLevel1 = f.AscendingInts("arrDifficultLevel1");
    d.arrDifficultLevel2 = f.AscendingInts("arrDifficultLevel2");
    d.arrDifficultLevel3 = f.AscendingInts("arrDifficultLevel3");
    return d;
}

/// What a line of the interface may hold: it has to fit above the board in one or two rows.
constexpr size_t kMaxLineCharacters = 48;

/// UTF-8 text of at most kMaxLineCharacters characters and no control characters.
bool IsShortLine(const std::string& text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as control
    // characters without the cast. Line breaks lie below 0x20, so this test also keeps the text to
    // one line.
    const bool control = std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x20 || c == 0x7f; });
    return !control && CodePoints(text) <= kMaxLineCharacters;
}

StringData LoadStrings(const JsonFile& f) {
    StringData d;
    std::pair<const char*, std::string*> fields[] = {
        {"keyHighScore", &d.keyHighScore}, {"keySaveGame", &d.keySaveGame},     {"keyIsMute", &d.keyIsMute},
        {"keyTutorial", &d.keyTutorial},   {"keyNumberPlay", &d.keyNumberPlay}, {"keyDurationTime", &d.keyDurationTime},
    };
    // Two values stored under one key would overwrite each other, so the keys must differ. The
    // insert reports false for a key already in the set, and the error names the later of the two
    // fields.
    std::set<std::string> seen;
    for (auto& [name, target] : fields) {
        *target = f.String(name, false);
        if (!seen.insert(*target).second) {
            f.Fail(name, "a key distinct from the other keys, but \"" + *target + "\" is used twice");
        }
    }
    std::pair<const char*, std::string*> lines[] = {
        {"textTutorialStep1", &d.textTutorialStep1},
        {"textTutorialRows", &d.textTutorialRows},
        {"textTutorialStep2", &d.textTutorialStep2},
    };
    for (auto& [name, target] : lines) {
        *target = f.String(name, false);
        if (!IsShortLine(*target)) {
            f.Fail(name,
                   "one line of at most " + std::to_string(kMaxLineCharacters) +
                       " characters, without control characters",
                   &f.Member(name));
        }
    }
    // The notices the platform can post, each with a text short enough for the notice banner.
    const nlohmann::json& notices = f.Member("notices");
    // Built from the key table itself, so the error messages follow when a notice key is added or
    // renamed.
    std::string known;
    for (std::string_view key : engine::NoticeKeys::All) {
        known += (known.empty() ? "" : ", ") + std::string(key);
    }
    if (!notices.is_object()) {
        f.Fail("notices", "an object with a text for each of " + known, &notices);
    }
    for (const auto& [name, text] : notices.items()) {
        const std::string field = "notices." + name;
        // This refuses names outside the table, and the last loop refuses table keys without a
        // text. Together they make the file and the table hold the same set of keys.
        if (std::find(engine::NoticeKeys::All.begin(), engine::NoticeKeys::All.end(), name) ==
            engine::NoticeKeys::All.end()) {
            f.Fail(field, "one of " + known + ", not an unknown notice");
        }
        // The type test has to come first, because get_ref throws on a value that is not a string.
        // The limit counts characters, not bytes, so accented text gets the same room as plain
        // ASCII.
        if (!text.is_string() || text.get_ref<const std::string&>().empty() ||
            CodePoints(text.get_ref<const std::string&>()) > kMaxNoticeLength) {
            f.Fail(field, "a text of 1 to " + std::to_string(kMaxNoticeLength) + " characters", &text);
        }
        d.notices.emplace_back(name, text.get<std::string>());
    }
    // Runs after the whole object is read, since NoticeText searches the list filled above.
    for (std::string_view key : engine::NoticeKeys::All) {
        if (d.NoticeText(key) == nullptr) {
            f.Fail("notices." + std::string(key), "the field to be present", nullptr);
        }
    }
    return d;
}

EffectData LoadEffects(const JsonFile& f) {
    EffectData d;
    // Only a style the clear can play: a name of the table, whose count the enum holds.
    const nlohmann::json& type = f.Member("EffectType");
    // Collects the quoted names for the error message in the same pass that looks for the match.
    std::string known;
    bool isKnown = false;
    for (size_t i = 0; i < std::size(Component::kEffectTypeNames); ++i) {
        const std::string_view name = Component::kEffectTypeNames[i];
        known += (known.empty() ? "\"" : ", \"") + std::string(name) + "\"";
        if (type.is_string() && type.get_ref<const std::string&>() == name) {
            // The table index becomes the enum value, so "Spin" at index 2 gives EffectType::Spin.
            // The static_assert beside the table compares only the counts, so whoever adds a style
            // must keep both in the same order.
            d.EffectType = Component::EffectType(i);
            isKnown = true;
        }
    }
    if (!isKnown) {
        f.Fail("EffectType", "one of " + known, &type);
    }
    constexpr float kMax = 10.0f;
    d.TimeDestroyPerBrick = f.Float("TimeDestroyPerBrick", 0.0f, kMax);
    d.TimeDelayPerBrick = f.Float("TimeDelayPerBrick", 0.0f, kMax);
    d.MoveUpDuration = f.Float("MoveUpDuration", 0.0f, kMax);
    d.FallDuration = f.Float("FallDuration", 0.0f, kMax);
    d.TimeDelayFall = f.Float("TimeDelayFall", 0.0f, kMax);
    d.FadeoutDuration = f.Float("FadeoutDuration", 0.0f, kMax);
    d.TimeExplose = f.Float("TimeExplose", 0.0f, kMax);
    d.ExploseDuration = f.Float("ExploseDuration", 0.0f, kMax);
    d.ElectroDuration = f.Float("ElectroDuration", 0.0f, kMax);
    return d;
}

HintData LoadHint(const JsonFile& f) {
    HintData d;
    constexpr float kMaxDelay = 600.0f;
    // Without an experiment HintDelayByGroup stays empty, and DelayForGroup then returns this
    // value for every group.
    d.HintDelayTime = f.Float("HintDelayTime", 0.0f, kMaxDelay);
    // An experiment on the delay: the A/B test's name and one delay per group (both or neither).
    if (f.Root().contains("HintDelayTest") || f.Root().contains("HintDelayByGroup")) {
        d.HintDelayTest = f.String("HintDelayTest", false);
        const nlohmann::json& delays = f.Member("HintDelayByGroup");
        const std::string expected = "a list of one delay per group, each a number from 0 to 600";
        if (!delays.is_array() || delays.empty()) {
            f.Fail("HintDelayByGroup", expected, &delays);
        }
        // The position in the list is the group number, so reordering the entries in the file
        // changes which group gets which delay.
        for (size_t i = 0; i < delays.size(); ++i) {
            const nlohmann::json& v = delays[i];
            // The number test guards get<double>, which throws on other types. The finite test is
            // needed as well, because a NaN compares false with both limits and would slip through
            // them.
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0 ||
                v.get<double>() > double(kMaxDelay)) {
                f.Fail("HintDelayByGroup[" + std::to_string(i) + "]", expected, &v);
            }
            d.HintDelayByGroup.push_back(v.get<float>());
        }
    }
    const nlohmann::json& curve = f.Member("HintCurve");
    if (!curve.is_array() || curve.size() < 2) {
        f.Fail("HintCurve", "a list of at least two keys {time, value, inTangent, outTangent}", &curve);
    }
    for (size_t i = 0; i < curve.size(); ++i) {
        std::string field = "HintCurve[" + std::to_string(i) + "]";
        if (!curve[i].is_object()) {
            f.Fail(field, "a key {time, value, inTangent, outTangent}", &curve[i]);
        }
        CurveKey k;
        k.time = f.Float("time", 0.0f, 1000.0f, &curve[i]);
        k.value = f.Float("value", -1000.0f, 1000.0f, &curve[i]);
        k.inTangent = f.Float("inTangent", -1e6f, 1e6f, &curve[i]);
        k.outTangent = f.Float("outTangent", -1e6f, 1e6f, &curve[i]);
        // Times must rise strictly: a key at 0.5 after another at 0.5 is refused, as the segment
        // between them would have no length. The first key has nothing to be compared with.
        if (!d.HintCurve.empty() && k.time <= d.HintCurve.back().time) {
            f.Fail(field, "key times in ascending order");
        }
        d.HintCurve.push_back(k);
    }
    return d;
}

// Reads the prepared rows, then the guided moves, then the hand sweeps. The board's size is passed
// in because the limits for rows and columns follow from it. Moves and sweeps are matched to the
// steps by position, so each list must have exactly kTutorialSteps entries; step 2 reads entry 1
// of both.
TutorialData LoadTutorial(const JsonFile& f, int boardWidth, int boardHeight) {
    TutorialData d;
    const nlohmann::json& rows = f.Member("dataTut");
    // Rows beyond the required number are allowed, and they are checked and kept like the others.
    if (!rows.is_array() || int(rows.size()) < kTutorialRowsUsed) {
        f.Fail("dataTut", "a list of at least " + std::to_string(kTutorialRowsUsed) + " prepared rows", &rows);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string rowField = "dataTut[" + std::to_string(r) + "]";
        const nlohmann::json& row = f.Member("rowData", &rows[r]);
        if (!row.is_array()) {
            f.Fail(rowField + ".rowData", "a list of bricks", &row);
        }
        RowDataTut out;
        // Marks the columns taken in this row. It starts afresh for each row, since bricks in
        // different rows may share a column.
        std::vector<bool> used(size_t(boardWidth), false);
        for (size_t b = 0; b < row.size(); ++b) {
            std::string field = rowField + ".rowData[" + std::to_string(b) + "]";
            if (!row[b].is_object()) {
                f.Fail(field, "a brick {size, colStart, color}", &row[b]);
            }
            BrickDataTut brick;
            // The size is one less than the number of cells, 0 to 3 for 1 to 4 cells, whereas the
            // spawn table gives the widths themselves.
            int size = f.Int("size", 0, 3, &row[b]);
            brick.size = Component::BrickSize(size);
            // The upper limit keeps the brick's last cell on the board. With width 8 and size 2
            // (three cells) the start is at most 8 - 1 - 2 = 5, which covers columns 5 to 7. It
            // also keeps the indexes into used within range. On the narrowest board, 4 columns,
            // the largest brick can start only at 0.
            brick.colStart = f.Int("colStart", 0, boardWidth - 1 - size, &row[b]);
            brick.color = f.Int("color", 0, BrickPalette::kColors - 1, &row[b]);
            // The end is inclusive because size is the cell count less one: colStart 2 with size 1
            // covers columns 2 and 3, so another brick starting at 3 is refused.
            for (int c = brick.colStart; c <= brick.colStart + size; ++c) {
                if (used[size_t(c)]) {
                    f.Fail(field, "bricks of one row on separate cells, but column " + std::to_string(c) +
                                      " is covered twice");
                }
                used[size_t(c)] = true;
            }
            out.rowData.push_back(brick);
        }
        d.dataTut.push_back(std::move(out));
    }
    const nlohmann::json& moves = f.Member("guidedMoves");
    if (!moves.is_array() || moves.size() != size_t(kTutorialSteps)) {
        f.Fail("guidedMoves", "a list of " + std::to_string(kTutorialSteps) + " moves, one per step", &moves);
    }
    for (size_t m = 0; m < moves.size(); ++m) {
        const std::string field = "guidedMoves[" + std::to_string(m) + "]";
        if (!moves[m].is_object()) {
            f.Fail(field, "a move {row, colStart, size, to}", &moves[m]);
        }
        GuidedMoveTut move;
        move.row = f.Int("row", 0, boardHeight - 1, &moves[m]);
        move.size = f.Int("size", 0, 3, &moves[m]);
        move.colStart = f.Int("colStart", 0, boardWidth - 1 - move.size, &moves[m]);
        // The target has the same limit as the start, so the whole brick is still on the board
        // after the slide.
        move.to = f.Int("to", 0, boardWidth - 1 - move.size, &moves[m]);
        if (move.to == move.colStart) {
            // Subscripting a const JSON object requires the key to exist, so the read of "to"
            // above has to come before this.
            f.Fail(field + ".to", "a column other than colStart: a guided move slides the brick", &moves[m]["to"]);
        }
        d.guidedMoves.push_back(move);
    }
    const nlohmann::json& hand = f.Member("hand");
    if (!hand.is_object()) {
        f.Fail("hand", "an object {seconds, sweeps}", &hand);
    }
    // The lower limit keeps the time of one way above zero, so that the movement has a duration to
    // be spread over.
    d.handSeconds = f.Float("seconds", 0.1f, 10.0f, &hand);
    const nlohmann::json& sweeps = f.Member("sweeps", &hand);
    if (!sweeps.is_array() || sweeps.size() != size_t(kTutorialSteps)) {
        f.Fail("hand.sweeps", "a list of " + std::to_string(kTutorialSteps) + " sweeps, one per step", &sweeps);
    }
    for (size_t s = 0; s < sweeps.size(); ++s) {
        if (!sweeps[s].is_object()) {
            f.Fail("hand.sweeps[" + std::to_string(s) + "]", "a sweep {fromX, toX}", &sweeps[s]);
        }
        HandSweepTut sweep;
        // No order is asked of the two ends: a fromX greater than toX makes the hand start on the
        // right and move left first.
        sweep.fromX = f.Float("fromX", -kHandReach, kHandReach, &sweeps[s]);
        sweep.toX = f.Float("toX", -kHandReach, kHandReach, &sweeps[s]);
        d.handSweeps.push_back(sweep);
    }
    return d;
}

} // namespace

// Turns the table's text into one list of widths per pattern and throws DataError when the text is
// not JSON. LoadGameDataFiles calls it only for its checks and drops the result, so the same text
// can be parsed again later with the same board width.
std::vector<std::vector<int>> ParseSpawnTable(const std::string& jsonText, int boardWidth,
                                              const std::string& fileName) {
    nlohmann::json table;
    try {
        table = JsonRead::Parse<nlohmann::json>(jsonText);
    } catch (const JsonRead::Error& e) {
        throw DataError(fileName + ": field \"dataSpawn\": not valid JSON (" + e.what() + ")");
    }
    // An empty object is parsed just to get a JsonFile that carries the file name, so that Fail
    // can report problems of a table which arrived as plain text.
    JsonFile ctx = JsonFile::Parse("{}", fileName);
    if (!table.is_array() || int(table.size()) < kMinSpawnPatterns) {
        ctx.Fail("dataSpawn", "a list of at least " + std::to_string(kMinSpawnPatterns) + " row patterns", &table);
    }
    std::vector<std::vector<int>> out;
    for (size_t i = 0; i < table.size(); ++i) {
        std::string field = "dataSpawn[" + std::to_string(i) + "]";
        const nlohmann::json& pattern = table[i];
        if (!pattern.is_array() || pattern.empty()) {
            ctx.Fail(field, "a non-empty list of brick widths", &pattern);
        }
        std::vector<int> widths;
        int sum = 0;
        for (const auto& w : pattern) {
            // The optional is tested before it is read. The range is checked on the 64-bit value,
            // before the cast to int, so a number such as 4294967297 cannot wrap round to 1 and
            // pass.
            const std::optional<int64_t> n = JsonRead::WholeNumber(w);
            if (!n || *n < 1 || *n > 4) {
                ctx.Fail(field, "brick widths from 1 to 4", &pattern);
            }
            widths.push_back(int(*n));
            sum += widths.back();
        }
        // A pattern may leave cells free but not overfill the row: on a board 8 wide, {3, 4} adds
        // up to 7 and passes, while {4, 4, 1} adds up to 9 and fails.
        if (sum > boardWidth) {
            ctx.Fail(field, "widths that add up to at most the board width " + std::to_string(boardWidth) +
                                ", but they add up to " + std::to_string(sum));
        }
        out.push_back(std::move(widths));
    }
    return out;
}

GameDataFiles LoadGameDataFiles(const std::filesystem::path& dir) {
    // A path that names an ordinary file is refused here too. Testing the folder first gives one
    // clear message instead of an error about the first file inside it.
    if (!std::filesystem::is_directory(dir)) {
        throw DataError(dir.string() + ": the data folder does not exist");
    }
    // Exceptions are not caught in this function, so a caller gets either a fully loaded set or
    // none at all.
    GameDataFiles d;
    // The board has to come first: its width limits the spawn patterns, and its width and height
    // limit the tutorial.
    d.Board = LoadBoard(JsonFile::Load(dir / "board.json"));
    {
        // Kept in a named variable, unlike the temporaries used for the other files, because table
        // refers into it and its name is needed for the errors.
        JsonFile spawn = JsonFile::Load(dir / "spawn.json");
        const nlohmann::json& table = spawn.Member("dataSpawn");
        // The table may be written as JSON or as the JSON text of it.
        std::string text = table.is_string() ? table.get<std::string>() : table.dump();
        // Both ways of writing the table end up as text and pass the same check before being
        // stored. A string is taken as it stands, because dumping it would add quotes and it would
        // parse back as a string, not a list.
        ParseSpawnTable(text, d.Board.width, spawn.Name());
        d.Spawn.dataSpawn = text;
    }
    d.GamePlay = LoadGamePlay(JsonFile::Load(dir / "gameplay.json"));
    d.Strings = LoadStrings(JsonFile::Load(dir / "strings.json"));
    d.Effects = LoadEffects(JsonFile::Load(dir / "effects.json"));
    d.Hint = LoadHint(JsonFile::Load(dir / "hint.json"));
    d.Tutorial = LoadTutorial(JsonFile::Load(dir / "tutorial.json"), d.Board.width, d.Board.height);
    return d;
}

std::filesystem::path DefaultAssetsDir() {
    // A variable that is set but empty counts as not set. The folder is not checked here;
    // LoadGameDataFiles does that when it is given the path.
    if (const char* env = std::getenv("TILEWISE_ASSETS"); env && *env) {
        return env;
    }
    return TILEWISE_ASSETS_DIR;
}

} // namespace KeloPuzzle
