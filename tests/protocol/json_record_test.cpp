/*
 * Checks how WriteJson and ReadJson turn described structs into JSON text and back.
 * BOOST_DESCRIBE_STRUCT supplies the field names. A read gives a record, an error text or neither,
 * and the tests tell these three outcomes apart. Some defaults differ from zero and false, so that
 * a default that was kept shows in the output.
 */
#include "protocol/json_record.h"

#include <gmock/gmock.h>

namespace kestrun {
namespace {

struct JsonRow {
    int score = 7;
};
BOOST_DESCRIBE_STRUCT(JsonRow, (), (score))

struct JsonPage {
    std::string status;
    bool enabled = true;
    std::vector<JsonRow> top;
    std::optional<JsonRow> me;
};
BOOST_DESCRIBE_STRUCT(JsonPage, (), (status, enabled, top, me))

TEST(JsonRecord, WritesEveryFieldInDeclarationOrder) {
    EXPECT_EQ(WriteJson(JsonPage{"\"é\"", false, {{1}, {-2}}, {}}),
              R"({"status":"\"é\"","enabled":false,"top":[{"score":1},{"score":-2}],"me":null})");
}

TEST(JsonRecord, AbsentNullAndUnknownFieldsKeepTheDefaults) {
    // Both {} and null in top become a row with the default 7; neither is dropped from the list.
    const auto page =
        ReadJson<JsonPage>(R"({"enabled":null,"other":[1],"top":[{},null,{"score":3}]})").record;
    ASSERT_TRUE(page);
    EXPECT_EQ(WriteJson(*page),
              R"({"status":"","enabled":true,"top":[{"score":7},{"score":7},{"score":3}],"me":null})");
}

TEST(JsonRecord, NumbersComeAsStringsTooAndSaturate) {
    // Fractions are cut off and numbers beyond an int end at its limits: 4294967296 is 2^32, which
    // would wrap to 0, and must read as INT_MAX.
    const std::pair<std::string, int> cases[] = {{R"("42")", 42},     {R"("-3")", -3},
                                                 {"2.9", 2},          {"99999999999999999999", INT_MAX},
                                                 {"-1e300", INT_MIN}, {R"("4294967296")", INT_MAX}};
    for (const auto& [number, expected] : cases) {
        EXPECT_EQ(ReadJson<JsonRow>("{\"score\":" + number + "}").record.value().score, expected) << number;
    }
}

TEST(JsonRecord, NothingIsNoRecordAndNoError) {
    for (const char* text : {"", " \n", "null"}) {
        EXPECT_FALSE(ReadJson<JsonPage>(text).record);
        EXPECT_EQ(ReadJson<JsonPage>(text).error, "");
    }
}

TEST(JsonRecord, MalformedDeepOrMistypedTextFails) {
    // The last case nests 1000 arrays in a field that the record does not have: ignoring a field
    // does not excuse its depth.
    const std::string cases[] = {"{",
                                 "[]",
                                 "{} x",
                                 "{\"status\":\"\xff\"}",
                                 R"({"status":1})",
                                 R"({"enabled":"yes"})",
                                 R"({"top":{}})",
                                 R"({"me":{"score":"12x"}})",
                                 R"({"me":{"score":"nan"}})",
                                 "{\"other\":" + std::string(1000, '[') + std::string(1000, ']') + "}"};
    for (const std::string& text : cases) {
        EXPECT_FALSE(ReadJson<JsonPage>(text).record) << text;
        EXPECT_NE(ReadJson<JsonPage>(text).error, "") << text;
    }
    // The message names the fields from the outside in, so me stands before score.
    EXPECT_EQ(ReadJson<JsonPage>(R"({"me":{"score":true}})").error, "me: score: expected a number");
}

}  // namespace
}  // namespace kestrun
