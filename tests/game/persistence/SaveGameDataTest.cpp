// The saved game as text: the members in the order the store has always kept them, read back whole.
#include "game/persistence/SaveGameData.h"

#include <gtest/gtest.h>

#include "game/persistence/JsonDotNetModule.h"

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

} // namespace
} // namespace KeloPuzzle
