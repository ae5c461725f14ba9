// The strict reader's streamed lists: each element of the named top-level list handed on as it is
// read and not kept, everything else as the plain parse builds it.
#include "game/persistence/JsonRead.h"

#include <gtest/gtest.h>

namespace KeloPuzzle {
namespace {

using nlohmann::json;

TEST(JsonRead, AStreamedListHandsOnEachElementInOrderAndKeepsNone) {
    const std::string text = R"({"a":1,"moves":[{"x":[1,2]},3,[4],{"moves":[5]}],"b":{"moves":[6]},"c":[7]})";
    std::vector<std::pair<json, size_t>> seen;
    const json value = JsonRead::Parse<json>(text, "moves", [&seen](json& e, size_t i) { seen.emplace_back(e, i); });

    const std::vector<std::pair<json, size_t>> expected = {
        {json::parse(R"({"x":[1,2]})"), 0}, {3, 1}, {json::array({4}), 2}, {json::parse(R"({"moves":[5]})"), 3}};
    EXPECT_EQ(seen, expected);
    // The list is left empty; lists of that name deeper down, and the rest, are as the plain parse has them.
    json plain = JsonRead::Parse<json>(text);
    plain["moves"] = json::array();
    EXPECT_EQ(value, plain);

    // A list of that name that is no list, and a list at the top, are kept whole.
    const auto none = [](json&, size_t) { ADD_FAILURE() << "nothing should be streamed"; };
    EXPECT_EQ(JsonRead::Parse<json>(R"({"moves":{"0":1}})", "moves", none), json::parse(R"({"moves":{"0":1}})"));
    EXPECT_EQ(JsonRead::Parse<json>(R"([[1],[2]])", "moves", none), json::parse("[[1],[2]]"));
}

TEST(JsonRead, AStreamedListIsRefusedWhereThePlainParseRefusesIt) {
    // The elements before the fault were handed on; the fault still throws, with the same message.
    const std::vector<std::string> texts = {
        R"({"moves":[1,2,{"a":1,"a":2}]})",
        R"({"moves":[1,2,1e400]})",
        R"({"moves":[1,2,)" + std::string(70, '[') + std::string(70, ']') + "]}",
        R"({"moves":[1,2,3]})" + std::string(" x"),
        R"({"moves":[1,2],"moves":[3]})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        std::string plain;
        EXPECT_FALSE(JsonRead::TryParse<json>(text, &plain));
        size_t count = 0;
        try {
            JsonRead::Parse<json>(text, "moves", [&count](json&, size_t) { ++count; });
            ADD_FAILURE() << "accepted";
        } catch (const JsonRead::Error& e) {
            EXPECT_EQ(e.what(), plain);
        }
        EXPECT_GE(count, 2u);
    }
}

} // namespace
} // namespace KeloPuzzle
