// The plain store and the JSON service: bools as ints, records as compact JSON, bad text.
#include "game/persistence/PlayerPrefsModule.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "engine/core/Log.h"
#include "game/persistence/JsonDotNetModule.h"

using engine::PlayerPrefs;

namespace {

// Checks how values pass between typed calls and the text or int kept in PlayerPrefs. Records go
// through the shared JsonDotNetModule on their way in and out, and many checks look at PlayerPrefs
// directly to pin the stored form and not just the round trip. Snapshot is read strictly, Lenient
// fills gaps from its defaults, and a read that fails must fall back to the caller's default and
// leave a log line naming the key.
struct Cell {
    int row = 0;
    int col = 0;
    TILEWISE_JSON_RECORD(Cell, row, col)
};

// Members deliberately not in alphabetical order: the text must keep declaration order.
struct Snapshot {
    int score = 0;
    float time = 0.0f;
    std::optional<std::string> label;
    std::vector<Cell> cells;
    bool active = false;
    TILEWISE_JSON_RECORD(Snapshot, score, time, label, cells, active)
};

// The defaults 4 and 2 differ from zero, so a member left out of the text can be told from one
// reset to 0.
struct Lenient {
    int score = 4;
    int combo = 2;
    TILEWISE_JSON_RECORD_WITH_DEFAULT(Lenient, score, combo)
};

// Builds a fallback recognisable by its score, so a test can see that the default came back and
// not a half-read record.
Snapshot WithScore(int score) {
    Snapshot snap;
    snap.score = score;
    return snap;
}

class PlainStore : public storetest::StoreFixture {
protected:
    // Declared before m_Plain, which takes it in its initialiser; members are built in declaration
    // order.
    std::shared_ptr<JsonDotNetModule> m_Json = std::make_shared<JsonDotNetModule>();
    PlayerPrefsModule m_Plain{m_Json};
};

} // namespace

TEST_F(PlainStore, GetBoolReadsTheIntWithMinusOneAsMissing) {
    struct Case {
        const char* what;
        std::optional<int> stored;
        bool defaultValue;
        bool expected;
    };
    // Only a stored 0 reads as false. -1 counts as nothing stored, so it follows the default both
    // ways, while -2 is an ordinary non-zero int and gives true even though the default is false.
    const Case cases[] = {
        {"5", 5, false, true},
        {"1", 1, false, true},
        {"0", 0, true, false},
        {"-1 (default)", -1, true, true},
        {"-1 (default)", -1, false, false},
        {"missing", std::nullopt, true, true},
        {"-2", -2, false, true},
    };
    for (const auto& c : cases) {
        // Without this the "missing" case would still find the -1 stored by the case before it.
        PlayerPrefs::DeleteAll();
        if (c.stored) {
            m_Plain.SetInt("Mute", *c.stored);
        }
        EXPECT_EQ(m_Plain.GetBool("Mute", c.defaultValue), c.expected) << c.what;
    }
    m_Plain.SetBool("Mute", true);
    // The fallback 9 shows that the 1, and the 0 below, were really stored as ints.
    EXPECT_EQ(PlayerPrefs::GetInt("Mute", 9), 1);
    m_Plain.SetBool("Mute", false);
    EXPECT_EQ(PlayerPrefs::GetInt("Mute", 9), 0);
    PlayerPrefs::SetString("Mute", "1");
    EXPECT_FALSE(m_Plain.GetBool("Mute", false)) << "a string is not the int the bool is kept as";
}

TEST_F(PlainStore, RecordsAreCompactJsonInDeclarationOrder) {
    // 0.1f must print as 0.1, not as the longer digits of its double value, and the empty label is
    // written as null, not dropped.
    Snapshot snap{1200, 0.1f, std::nullopt, {{0, 3}, {2, 1}}, true};
    const std::string expected =
        R"({"score":1200,"time":0.1,"label":null,"cells":[{"row":0,"col":3},{"row":2,"col":1}],"active":true})";
    EXPECT_EQ(m_Json->ToJson(snap), expected);
    m_Plain.SetObject("Snapshot", snap);
    EXPECT_EQ(PlayerPrefs::GetString("Snapshot"), expected);

    auto back = m_Plain.GetObject<Snapshot>("Snapshot");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->score, 1200);
    // Exact equality on purpose: the short text 0.1 has to read back to the same float.
    EXPECT_EQ(back->time, 0.1f);
    EXPECT_FALSE(back->label.has_value());
    ASSERT_EQ(back->cells.size(), 2u);
    EXPECT_EQ(back->cells[1].row, 2);
    EXPECT_TRUE(back->active);

    snap.label = "a \"quoted\"\nlabel";
    EXPECT_EQ(m_Json->FromJson<Snapshot>(m_Json->ToJson(snap))->label, snap.label);
    const Snapshot* none = nullptr;
    EXPECT_EQ(m_Json->ToJson(none), "null");
    EXPECT_EQ(m_Json->ToJson(std::vector<std::vector<int>>{{1, 2}, {4}}), "[[1,2],[4]]");
}

TEST_F(PlainStore, NullRecordGivesTheDefault) {
    // A null record is stored as the text "null", so the key exists; reading it still acts like a
    // missing key, giving the caller's default or, without one, an empty optional.
    m_Plain.SetObject("Snapshot", nullptr);
    EXPECT_EQ(PlayerPrefs::GetString("Snapshot"), "null");
    EXPECT_EQ(m_Plain.GetObject<Snapshot>("Snapshot", WithScore(9)).score, 9);
    EXPECT_FALSE(m_Plain.GetObject<Snapshot>("Snapshot").has_value());
    EXPECT_EQ(m_Plain.GetObject<Snapshot>("Missing", WithScore(8)).score, 8);
}

TEST_F(PlainStore, TextThatIsNotTheRecordGivesTheDefaultAndIsLogged) {
    struct Case {
        const char* what;
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {"not JSON", "{\"score\":12", "is not valid JSON"},
        {"trailing text", "{\"score\":1} x", "is not valid JSON"},
        // Taken silently, the last one winning; the strict reading refuses it and says why.
        {"a key twice", R"({"score":1,"time":0,"label":null,"cells":[],"active":false,"score":2})",
         "the key \"score\" is given twice"},
        {"a number beyond a double", R"({"score":1,"time":1e400,"label":null,"cells":[],"active":false})",
         "at \"time\": number overflow"},
        {"wrong member type", R"({"score":"high","time":0,"label":null,"cells":[],"active":false})", "was not read"},
        {"missing member", R"({"score":3})", "was not read"},
        {"not an object", "[1,2,3]", "was not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::SetString("Snapshot", c.text);
        engine::Log::Capture log;
        // None of the texts holds a score of 5, so a record filled in part before the fault would
        // show here.
        EXPECT_EQ(m_Plain.GetObject<Snapshot>("Snapshot", WithScore(5)).score, 5);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_TRUE(log.Contains("'Snapshot'"));
    }
    PlayerPrefs::SetInt("Snapshot", 3);
    EXPECT_EQ(m_Plain.GetObject<Snapshot>("Snapshot", WithScore(6)).score, 6) << "an int is no record text";
}

TEST_F(PlainStore, FromJsonOfEmptyOrNullTextGivesNone) {
    EXPECT_FALSE(m_Json->FromJson<Snapshot>("").has_value());
    EXPECT_FALSE(m_Json->FromJson<Snapshot>("null").has_value());
    engine::Log::Capture log;
    EXPECT_FALSE(m_Json->FromJson<Snapshot>("nul").has_value());
    EXPECT_TRUE(log.Contains("not valid JSON"));
    // The unknown "extra" is passed over, and score, absent from the text, stays at 4.
    auto lenient = m_Json->FromJson<Lenient>(R"({"combo":7,"extra":1})");
    ASSERT_TRUE(lenient.has_value());
    EXPECT_EQ(lenient->score, 4) << "a missing member keeps its default";
    EXPECT_EQ(lenient->combo, 7);
}
