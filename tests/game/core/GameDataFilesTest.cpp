// The data files: the shipped ones load, and every kind of broken file stops with a message that
// names the file, the field and what was expected.
#include "game/core/Data/GameDataFiles.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/services/ServicesConfig.h"

using namespace KeloPuzzle;
namespace fs = std::filesystem;

namespace {

/// A copy of the shipped data folder that a test may break.
class DataFolder {
public:
    // Gives each object its own working set: the .json files directly inside the shipped folder go
    // into a new folder under the system's temporary one. Two random draws in the name keep
    // objects that live at the same time, or test runs side by side, out of each other's files.
    // Nothing here writes to the shipped folder.
    DataFolder() {
        std::random_device rd;
        m_Dir = fs::temp_directory_path() / ("tilewise-data-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_Dir);
        for (const auto& e : fs::directory_iterator(DefaultAssetsDir())) {
            if (e.path().extension() == ".json") {
                fs::copy_file(e.path(), m_Dir / e.path().filename());
            }
        }
    }
    // The object owns its folder and deletes it here. The error_code form reports a failure
    // through ec instead of throwing, and an exception leaving a destructor would end the whole
    // test run. A folder that can't be deleted is left behind.
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }
    const fs::path& Dir() const { return m_Dir; }

    // ordered_json keeps the keys in the order of the file, so a file read, changed in one place
    // and written back differs only there and in its spacing. A missing or malformed file throws
    // from parse and fails the test.
    nlohmann::ordered_json Read(const std::string& file) const {
        std::ifstream in(m_Dir / file);
        return nlohmann::ordered_json::parse(in);
    }
    // The temporary stream replaces the old content and closes at the end of the statement, so the
    // text is on disk before a loader opens the file. All of the string's bytes are written, also
    // a NUL in the middle.
    void Write(const std::string& file, const std::string& text) const { std::ofstream(m_Dir / file) << text; }
    void Write(const std::string& file, const nlohmann::ordered_json& j) const { Write(file, j.dump(2)); }

private:
    fs::path m_Dir;
};

// Turns a load into a string that tests can compare: the DataError's message, or "" when the
// folder loaded. Other exception types are not caught, so a parser error that leaks out of the
// loader fails the test instead of passing as a message.
std::string LoadError(const fs::path& dir) {
    try {
        LoadGameDataFiles(dir);
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(GameDataFilesTest, ShippedFilesLoad) {
    GameDataFiles d = LoadGameDataFiles(DefaultAssetsDir());
    EXPECT_EQ(d.Board.width, 8);
    EXPECT_EQ(d.GamePlay.arrScoreDifficultLevel2.size(), 20u);
    EXPECT_EQ(d.GamePlay.arrDifficultLevel2.size(), 4u);
    // A minimum, since spare rows are allowed, while the moves and sweeps below must match the
    // number of steps exactly.
    EXPECT_GE(d.Tutorial.dataTut.size(), size_t(kTutorialRowsUsed));
    EXPECT_EQ(d.Tutorial.guidedMoves.size(), size_t(kTutorialSteps));
    EXPECT_EQ(d.Tutorial.handSweeps.size(), size_t(kTutorialSteps));
    // The spawn patterns are parsed with the width from the board file because their limit depends
    // on it: on a board of 8, a pattern of 4, 4 and 1 is refused.
    EXPECT_EQ(ParseSpawnTable(d.Spawn.dataSpawn, d.Board.width).size(), 20u);
    EXPECT_FLOAT_EQ(d.Hint.HintDelayTime, 5.0f);
}

// Each case puts one fault into a fresh copy of the shipped files and looks for fragments of the
// message. The faults are edits of the shipped values, so a change to those can undo one: setting
// a guided move's "to" to 4 slides nothing only while that move starts at column 4.
TEST(GameDataFilesTest, BrokenFilesNameTheFileTheFieldAndTheExpectation) {
    using Json = nlohmann::ordered_json;
    // One fault and what its message must hold. Break is tried first, then RawText; with both null
    // the file is deleted.
    struct Case {
        const char* Name;
        const char* File;
        std::function<void(Json&)> Break; // null: write the raw text below instead
        const char* RawText;
        // Each fragment must occur somewhere in the message; their order is not checked.
        std::vector<const char*> Expected;
    };
    const std::vector<Case> cases = {
        {"bad json", "board.json", nullptr, "{\"width\": 8,", {"board.json", "not valid JSON"}},
        {"missing field",
         "board.json",
         [](Json& j) { j.erase("height"); },
         nullptr,
         {"board.json", "\"height\"", "to be present"}},
        {"mistyped field",
         "board.json",
         [](Json& j) { j["width"] = "8"; },
         nullptr,
         {"board.json", "\"width\"", "expected an integer"}},
        {"empty thresholds",
         "gameplay.json",
         [](Json& j) { j["arrDifficultLevel2"] = Json::array(); },
         nullptr,
         {"gameplay.json", "\"arrDifficultLevel2\"", "non-empty list"}},
        {"descending thresholds",
         "gameplay.json",
         [](Json& j) {
             // 30 after 10 is fine; 20 after 30 is the first step down, at index 2 counted from 0,
             // and the message must point there.
             j["arrScoreDifficultLevel1"] = Json::array({10, 30, 20});
         },
         nullptr,
         {"gameplay.json", "\"arrScoreDifficultLevel1\"", "ascending", "20 at index 2"}},
        {"too few patterns",
         "spawn.json",
         [](Json& j) { j["dataSpawn"].erase(j["dataSpawn"].begin()); },
         nullptr,
         {"spawn.json", "\"dataSpawn\"", "at least 20 row patterns"}},
        {"width out of range",
         "spawn.json",
         [](Json& j) {
             // 5 and 1 add up to 6, which fits the board, so only the limit on a single width can
             // refuse this pattern.
             j["dataSpawn"][4] = Json::array({5, 1});
         },
         nullptr,
         {"spawn.json", "\"dataSpawn[4]\"", "widths from 1 to 4"}},
        {"pattern too wide",
         "spawn.json",
         [](Json& j) {
             // Each width is within 1 to 4, but 4 + 4 + 1 = 9 is one more than the board's 8, so
             // only the check of the sum can refuse this one.
             j["dataSpawn"][7] = Json::array({4, 4, 1});
         },
         nullptr,
         {"spawn.json", "\"dataSpawn[7]\"", "at most the board width 8", "add up to 9"}},
        {"duplicate keys",
         "strings.json",
         [](Json& j) { j["keyIsMute"] = j["keyHighScore"]; },
         nullptr,
         {"strings.json", "\"keyIsMute\"", "distinct", "used twice"}},
        {"empty key",
         "strings.json",
         [](Json& j) { j["keySaveGame"] = ""; },
         nullptr,
         {"strings.json", "\"keySaveGame\"", "non-empty string"}},
        {"tutorial line too long",
         "strings.json",
         [](Json& j) { j["textTutorialRows"] = std::string(49, 'x'); },
         nullptr,
         {"strings.json", "\"textTutorialRows\"", "at most 48 characters"}},
        {"tutorial line of two lines",
         "strings.json",
         [](Json& j) { j["textTutorialStep2"] = "Slide\nit"; },
         nullptr,
         {"strings.json", "\"textTutorialStep2\"", "without control characters"}},
        {"tutorial line missing",
         "strings.json",
         [](Json& j) { j.erase("textTutorialStep1"); },
         nullptr,
         {"strings.json", "\"textTutorialStep1\"", "to be present"}},
        {"missing notice text",
         "strings.json",
         [](Json& j) { j["notices"].erase("DiskFull"); },
         nullptr,
         {"strings.json", "\"notices.DiskFull\"", "present"}},
        {"unknown notice",
         "strings.json",
         [](Json& j) { j["notices"]["DiskFul"] = "Can't save."; },
         nullptr,
         {"strings.json", "\"notices.DiskFul\"", "one of AnotherCopy, StoreReadOnly"}},
        {"notice too long for the banner",
         "strings.json",
         [](Json& j) { j["notices"]["NoFont"] = std::string(101, 'x'); },
         nullptr,
         {"strings.json", "\"notices.NoFont\"", "1 to 100 characters"}},
        {"too few tutorial rows",
         "tutorial.json",
         [](Json& j) { j["dataTut"].erase(j["dataTut"].begin()); },
         nullptr,
         {"tutorial.json", "\"dataTut\"", "at least 7 prepared rows"}},
        {"tutorial brick off the board",
         "tutorial.json",
         [](Json& j) { j["dataTut"][0]["rowData"][1]["colStart"] = 6; },
         nullptr,
         {"tutorial.json", "\"colStart\"", "from 0 to 5"}},
        {"a guided move missing",
         "tutorial.json",
         [](Json& j) { j["guidedMoves"].erase(j["guidedMoves"].begin()); },
         nullptr,
         {"tutorial.json", "\"guidedMoves\"", "a list of 2 moves"}},
        {"guided move off the board for its size",
         "tutorial.json",
         [](Json& j) { j["guidedMoves"][0]["to"] = 6; },
         nullptr,
         {"tutorial.json", "\"to\"", "from 0 to 5"}},
        {"guided move on a row the board does not have",
         "tutorial.json",
         [](Json& j) { j["guidedMoves"][1]["row"] = 10; },
         nullptr,
         {"tutorial.json", "\"row\"", "from 0 to 9"}},
        {"guided move that slides nothing",
         "tutorial.json",
         [](Json& j) { j["guidedMoves"][1]["to"] = 4; },
         nullptr,
         {"tutorial.json", "\"guidedMoves[1].to\"", "other than colStart"}},
        {"a hand sweep missing",
         "tutorial.json",
         [](Json& j) { j["hand"]["sweeps"].erase(j["hand"]["sweeps"].begin()); },
         nullptr,
         {"tutorial.json", "\"hand.sweeps\"", "a list of 2 sweeps"}},
        {"hand sweeping off the picture",
         "tutorial.json",
         [](Json& j) { j["hand"]["sweeps"][1]["toX"] = -541; },
         nullptr,
         {"tutorial.json", "\"toX\"", "a number from -540 to 540"}},
        {"hand sweep that is not a number",
         "tutorial.json",
         [](Json& j) { j["hand"]["sweeps"][0]["fromX"] = "left"; },
         nullptr,
         {"tutorial.json", "\"fromX\"", "a number from -540"}},
        {"hand sweep in no time",
         "tutorial.json",
         [](Json& j) { j["hand"]["seconds"] = 0; },
         nullptr,
         {"tutorial.json", "\"seconds\"", "a number from 0.1 to 10"}},
        {"negative duration",
         "effects.json",
         [](Json& j) { j["FallDuration"] = -1; },
         nullptr,
         {"effects.json", "\"FallDuration\"", "a number from 0"}},
        {"unknown effect",
         "effects.json",
         [](Json& j) { j["EffectType"] = "Fade"; },
         nullptr,
         {"effects.json", "\"EffectType\"", "one of \"Scale\", \"Wave\", \"Spin\""}},
        {"effect given by its number",
         "effects.json",
         [](Json& j) { j["EffectType"] = 1; },
         nullptr,
         {"effects.json", "\"EffectType\"", "one of \"Scale\""}},
        {"curve keys out of order",
         "hint.json",
         [](Json& j) { j["HintCurve"][2]["time"] = 0.25; },
         nullptr,
         {"hint.json", "\"HintCurve[2]\"", "ascending"}},
        {"negative group delay",
         "hint.json",
         [](Json& j) { j["HintDelayByGroup"][1] = -1; },
         nullptr,
         {"hint.json", "\"HintDelayByGroup[1]\"", "from 0 to 600"}},
        {"delay test without delays",
         "hint.json",
         [](Json& j) { j.erase("HintDelayByGroup"); },
         nullptr,
         {"hint.json", "\"HintDelayByGroup\"", "present"}},
        {"missing file", "hint.json", nullptr, nullptr, {"hint.json", "cannot read"}},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that an earlier fault can't be the one reported.
        DataFolder folder;
        if (c.Break) {
            Json j = folder.Read(c.File);
            c.Break(j);
            folder.Write(c.File, j);
        } else if (c.RawText) {
            // The explicit std::string picks the overload that writes text as it is; a bare const
            // char* would convert to either overload and not compile.
            folder.Write(c.File, std::string(c.RawText));
        } else {
            fs::remove(folder.Dir() / c.File);
        }
        std::string message = LoadError(folder.Dir());
        for (const char* expected : c.Expected) {
            // A broken file that loads gives an empty message, in which no fragment is found, so
            // wrongly accepted files fail here too.
            EXPECT_NE(message.find(expected), std::string::npos)
                << c.Name << ": \"" << expected << "\" not in: " << message;
        }
    }
}

// The delays come from one file and the groups from another, so their agreement is checked by a
// separate call that takes both, after each has loaded.
TEST(GameDataFilesTest, TheHintDelayTestGivesADelayToEachGroupOfItsABTest) {
    GameDataFiles d = LoadGameDataFiles(DefaultAssetsDir());
    ServicesConfig services = LoadServicesConfig(DefaultAssetsDir() / "services.json");
    // Shipped: the control group keeps the plain delay, the other waits longer.
    EXPECT_EQ(d.Hint.HintDelayTest, "HintDelayTest");
    // The rest counts on two delays: group 2 must be the first one past the list, and one more
    // delay must make three.
    ASSERT_EQ(d.Hint.HintDelayByGroup.size(), 2u);
    EXPECT_FLOAT_EQ(d.Hint.DelayForGroup(0), d.Hint.HintDelayTime);
    EXPECT_GT(d.Hint.DelayForGroup(1), d.Hint.HintDelayTime);
    // Groups -1 and 2 lie just outside the list's 0 to 1 and get the plain delay.
    EXPECT_FLOAT_EQ(d.Hint.DelayForGroup(-1), d.Hint.HintDelayTime);
    EXPECT_FLOAT_EQ(d.Hint.DelayForGroup(2), d.Hint.HintDelayTime);
    EXPECT_NO_THROW(CheckHintDelayTest(d.Hint, services));
    // A delay for a group the test does not have (or one missing) is refused; a test that is not
    // configured is no experiment, and the delays are not checked against it.
    d.Hint.HintDelayByGroup.push_back(12.0f);
    // A try block rather than EXPECT_THROW, because the message matters as well: it must name the
    // file, the field and the number of groups.
    try {
        CheckHintDelayTest(d.Hint, services);
        ADD_FAILURE() << "three delays for two groups were accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "hint.json: field \"HintDelayByGroup\": expected one delay for each of the 2 groups"),
                  std::string::npos)
            << e.what();
    }
    // The list still holds the three delays refused above; with no tests configured, the same call
    // must accept them.
    services.abTestConfigs.clear();
    EXPECT_NO_THROW(CheckHintDelayTest(d.Hint, services));
}

TEST(GameDataFilesTest, EveryClearStyleLoadsByItsName) {
    using Component::EffectType;
    const std::pair<const char*, EffectType> styles[] = {
        {"Scale", EffectType::Scale}, {"Wave", EffectType::Wave}, {"Spin", EffectType::Spin}};
    // A style added to the enum before Count stops the build here until the table has a row for
    // it.
    static_assert(std::size(styles) == size_t(EffectType::Count));
    DataFolder folder;
    auto j = folder.Read("effects.json");
    for (const auto& [name, style] : styles) {
        // The same JSON object is reused: each pass overwrites the name and rewrites the whole
        // file, so nothing of the last style remains.
        j["EffectType"] = name;
        folder.Write("effects.json", j);
        EXPECT_EQ(LoadGameDataFiles(folder.Dir()).Effects.EffectType, style) << name;
    }
}

TEST(GameDataFilesTest, SpawnTableMayBeGivenAsJsonText) {
    DataFolder folder;
    auto j = folder.Read("spawn.json");
    // dump() makes text of the list before the assignment, so the field turns from a list such as
    // [[4, 3]] into the string "[[4, 3]]".
    j["dataSpawn"] = j["dataSpawn"].dump();
    folder.Write("spawn.json", j);
    // Comparing with "" rather than testing for success prints the loader's message when the load
    // fails.
    EXPECT_EQ(LoadError(folder.Dir()), "");
}

// These faults are in the text itself. A JSON object can't hold a key twice or a number beyond a
// double, so the cases hand back finished text instead of an edited object.
TEST(GameDataFilesTest, TextNlohmannWouldTakeOrAbortOnIsRefusedNamingTheFileAndTheField) {
    using Json = nlohmann::ordered_json;
    struct Case {
        const char* Name;
        const char* File;
        /// The shipped file as JSON to its text with the fault.
        std::function<std::string(Json)> Break;
        std::vector<const char*> Expected;
    };
    /// The file's text with the number 12345 set by `set` written as `text` instead.
    auto numberText = [](std::function<void(Json&)> set, std::string text) {
        // Both are captured by value because the returned function runs long after numberText has
        // returned.
        return [set, text](Json j) {
            set(j);
            std::string out = j.dump(2);
            // Only the first 12345 is replaced, so the digits must not occur earlier in the file:
            // "FallDuration": 12345 becomes "FallDuration": 1e400. If `set` did not put the number
            // in, find returns npos and replace throws.
            return out.replace(out.find("12345"), 5, text);
        };
    };
    // The NUL case counts bytes from 0: {"width":8,"height":10} without spaces is 23 characters
    // long, so the byte added after it is number 23.
    const std::vector<Case> cases = {
        // nlohmann throws out_of_range for it, which no loader caught: the game aborted.
        {"a number beyond a double",
         "effects.json",
         numberText([](Json& j) { j["FallDuration"] = 12345; }, "1e400"),
         {"effects.json", "not valid JSON", "\"FallDuration\"", "number overflow"}},
        {"a number beyond a double in a list",
         "hint.json",
         numberText([](Json& j) { j["HintCurve"][1]["value"] = 12345; }, "-1e999"),
         {"hint.json", "\"HintCurve[1].value\"", "number overflow"}},
        // The last one was taken.
        {"a key twice",
         "board.json",
         [](Json) { return std::string(R"({"width": 8, "height": 10, "width": 9})"); },
         {"board.json", "\"width\"", "given twice"}},
        // nlohmann stops at a NUL byte as if the text ended there.
        {"a NUL byte after the object",
         "board.json",
         [](Json j) { return j.dump() + std::string(1, '\0') + "garbage"; },
         {"board.json", "NUL byte at byte 23"}},
        // The message about the value dumped it recursively: the stack overflowed.
        {"nesting 200000 deep",
         "hint.json",
         [](Json) { return "{\"HintDelayTime\": " + std::string(200000, '[') + std::string(200000, ']') + "}"; },
         {"hint.json", "\"HintDelayTime", "nested deeper than 64"}},
        // Read as a long long it wrapped to -1, an ascending threshold below the others.
        {"a whole number beyond int64",
         "gameplay.json",
         numberText([](Json& j) { j["arrDifficultLevel1"][0] = 12345; }, "18446744073709551615"),
         {"gameplay.json", "\"arrDifficultLevel1\"", "a list of integers"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DataFolder folder;
        // Break returns a std::string, so the text overload of Write is used and the fault reaches
        // the file unchanged, not quoted as a JSON string.
        folder.Write(c.File, c.Break(folder.Read(c.File)));
        const std::string message = LoadError(folder.Dir());
        // A message must not repeat the value it refuses: the nested case alone holds 400000
        // brackets. The failure output is cut to 400 characters for the same reason.
        EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
        for (const char* expected : c.Expected) {
            EXPECT_NE(message.find(expected), std::string::npos) << "\"" << expected << "\" not in: " << message;
        }
    }
}
