// The saved game as text: the members in the order the store has always kept them, read back whole.
#include "game/persistence/SaveGameData.h"

#include <climits>
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "game/persistence/JsonDotNetModule.h"
#include "game/persistence/SecurePlayerPrefsModule.h"

namespace KeloPuzzle {
namespace {

TEST(SaveGameRecord, IsWrittenInTheStoresMemberOrderAndReadsBackWhole) {
    const JsonDotNetModule json;
    const SaveGameData data{5, 1, 2, {{0, -1, 3, 5}, {2, 0, 4, 1}}};
    const std::string text = json.ToJson(data);
    EXPECT_EQ(text, R"({"score":5,"countContinue":1,"combo":2,"brickSaves":[)"
                    R"({"size":0,"row":-1,"colStart":3,"color":5},{"size":2,"row":0,"colStart":4,"color":1}]})");
    const std::optional<SaveGameData> back = json.FromJson<SaveGameData>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->score, 5);
    EXPECT_EQ(back->countContinue, 1);
    EXPECT_EQ(back->combo, 2);
    ASSERT_EQ(back->brickSaves.size(), 2u);
    const BrickSave& b = back->brickSaves[1];
    EXPECT_EQ((std::vector<int>{b.size, b.row, b.colStart, b.color}), (std::vector<int>{2, 0, 4, 1}));
}

// The save made at every rest writes its text directly: the bytes its JSON would serialize to,
// stored where and as the JSON would be.
TEST(SaveGameRecord, ItsOwnTextIsTheBytesOfItsJson) {
    const JsonDotNetModule json;
    const std::vector<SaveGameData> records = {
        {},
        {5, 1, 2, {{0, -1, 3, 5}, {2, 0, 4, 1}}},
        {INT_MAX, INT_MIN, -7, {{INT_MIN, INT_MAX, -10, 1000000}}},
        {1234567, 0, 10, std::vector<BrickSave>(40, BrickSave{3, 9, 7, 4})},
    };
    for (const SaveGameData& data : records) {
        SCOPED_TRACE(json.ToJson(data));
        std::string text = "kept:";
        AppendJsonText(text, data);
        EXPECT_EQ(text, "kept:" + json.ToJson(data));
    }
}

class SaveGameStore : public storetest::StoreFixture {};

TEST_F(SaveGameStore, TheRecordIsStoredAsItsJsonWouldBe) {
    SecurePlayerPrefsModule secure{std::make_shared<JsonDotNetModule>()};
    const SaveGameData data{5, 1, 2, {{0, -1, 3, 5}, {2, 0, 4, 1}}};
    secure.SetObject("Save", data);
    const std::string viaText = engine::PlayerPrefs::GetString(SecurityPlayerPrefs::EntryKey("Save"));
    secure.SetObjectJson("Save", JsonValue::From(data));
    EXPECT_EQ(engine::PlayerPrefs::GetString(SecurityPlayerPrefs::EntryKey("Save")), viaText);
    const std::optional<SaveGameData> back = secure.GetObject<SaveGameData>("Save");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->brickSaves.size(), 2u);
}

} // namespace
} // namespace KeloPuzzle
