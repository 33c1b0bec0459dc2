/*
 * Feeds short JSON texts to JsonDocument and checks both outcomes: a document whose values are
 * reached from root(), or an empty result with the reason left in the error string. The parsing
 * tests share one helper that fixes the file name, so messages can be compared from their first
 * character. Error texts are checked down to line and column, so new wording in the parser has to
 * be matched here. The last test reads from disk, where the path takes the place of the name.
 */
#include "engine/json_file.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

std::optional<JsonDocument> parse(const std::string& text, std::string& error) {
    return JsonDocument::parse(text, "T.json", error);
}

TEST(JsonFileTest, ReadsValuesOfEveryKindInTheOrderWritten) {
    std::string error;
    auto doc = parse(
        "\xEF\xBB\xBF{ \"z\": 1, \"a\": -2.5e1, \"t\": \"caf\xC3\xA9\", \"e\": "
        "\"a\\\"b\\\\c\\/\\n\\u00e9\\ud83d\\ude97\",\n"
        "  \"big\": 9223372036854775808, \"list\": [true, false, null, [], {}], \"o\": {\"k\": 0} }",
        error);
    ASSERT_TRUE(doc) << error;
    const JsonValue& r = doc->root();
    ASSERT_TRUE(r.isObject());
    std::vector<std::string> keys;
    for (const JsonMember& m : r.members()) keys.emplace_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "t", "e", "big", "list", "o"}));
    EXPECT_TRUE(r.find("z")->isInteger());
    EXPECT_EQ(r.find("z")->integer(), 1);
    // -2.5e1 equals the whole number -25, but written with a point and an exponent it does not
    // count as an integer.
    EXPECT_FALSE(r.find("a")->isInteger());
    EXPECT_DOUBLE_EQ(r.find("a")->number(), -25.0);
    EXPECT_EQ(r.find("t")->text(), "caf\xC3\xA9");
    EXPECT_EQ(r.find("e")->text(), "a\"b\\c/\n\xC3\xA9\xF0\x9F\x9A\x97");
    // Past 64 bits an integer is still a number, just not an exact one.
    EXPECT_FALSE(r.find("big")->isInteger());
    // 2^63 is one past the largest signed 64-bit integer, and as a power of two it fits a double
    // exactly.
    EXPECT_DOUBLE_EQ(r.find("big")->number(), 9223372036854775808.0);
    const JsonValue& list = *r.find("list");
    ASSERT_EQ(list.size(), 5u);
    EXPECT_TRUE(list[0].isBool() && list[0].boolean());
    EXPECT_TRUE(list[1].isBool() && !list[1].boolean());
    EXPECT_TRUE(list[2].isNull());
    EXPECT_TRUE(list[3].isArray() && list[3].size() == 0);
    EXPECT_TRUE(list[4].isObject() && list[4].size() == 0);
    EXPECT_EQ(r.find("o")->find("k")->integer(), 0);
    EXPECT_EQ(r.find("missing"), nullptr);
    EXPECT_EQ(list.find("k"), nullptr);  // no members on an array
}

TEST(JsonFileTest, RefusesBadTextWithWhereAndWhy) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // the start of the message after "T.json: "
    };
    // Columns count from 1. With 600 brackets the 513th is the first past the limit of 512, hence
    // column 513.
    const Case cases[] = {
        {"empty file", "", "invalid JSON at line 1, column 1: syntax error: expected a value, got the end of the file"},
        {"bracket for brace", "{\n  \"a\": [1 }",
         "invalid JSON at line 2, column 11: syntax error: expected ',' or ']'"},
        {"missing colon", "{\"a\" 1}",
         "invalid JSON at line 1, column 6: syntax error: expected ':' after the key \"a\""},
        {"trailing comma", "[1,]", "invalid JSON at line 1, column 4: syntax error: expected a value, got ']'"},
        {"unquoted key", "{a: 1}", "invalid JSON at line 1, column 2: syntax error: expected a key in double quotes"},
        {"text after the value", "{} x",
         "invalid JSON at line 1, column 4: syntax error: expected the end of the file"},
        {"leading zero", "[01]", "invalid JSON at line 1, column 3: syntax error: expected ',' or ']'"},
        {"bare minus", "-", "invalid JSON at line 1, column 2: syntax error: expected a digit"},
        {"no digit after the point", "1.", "invalid JSON at line 1, column 3: syntax error: expected a digit after"},
        {"misspelt literal", "tru", "invalid JSON at line 1, column 1: syntax error: expected a value"},
        {"unclosed text", "\"abc", "invalid JSON at line 1, column 5: syntax error: the file ends inside text"},
        {"raw newline in text", "\"a\nb\"", "invalid JSON at line 1, column 3: syntax error: a control character"},
        {"unknown escape", "\"\\q\"", "invalid JSON at line 1, column 3: syntax error: expected an escape"},
        {"short unicode escape", "\"\\u12\"",
         "invalid JSON at line 1, column 6: syntax error: expected four hex digits"},
        {"lone low surrogate", "\"\\udc00\"", "invalid JSON at line 1, column 8: syntax error: a lone second half"},
        {"high surrogate alone", "\"\\ud800x\"",
         "invalid JSON at line 1, column 8: syntax error: expected the second half"},
        {"not UTF-8", "\"\xC3\x28\"",
         "invalid JSON at line 1, column 2: syntax error: text must be UTF-8, got byte 0xC3"},
        {"overlong UTF-8", "\"\xC0\xAF\"", "invalid JSON at line 1, column 2: syntax error: text must be UTF-8"},
        {"key twice", "{\"a\": 1,\n \"a\": 2}", "the key \"a\" is given twice in one object (line 2, column 2)"},
        {"nested too deep", std::string(600, '['),
         "invalid JSON at line 1, column 513: syntax error: values nested deeper than 512"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(parse(c.text, error));
        // The 8 is the length of "T.json: ". Only the start is compared, so a case may leave out
        // the end of a message.
        EXPECT_EQ(error.substr(0, 8 + c.error.size()), "T.json: " + c.error) << error;
    }
}

TEST(JsonFileTest, FindsAKeyGivenTwiceInALargeObject) {
    // Past a handful of keys the check switches from a scan to a set; both must see the repeat.
    std::string text = "{";
    // Leaves the object open after k39 and a comma, so each check below adds its own last member.
    // The repeated k3 comes as member 41, long after the first one, which must still be known by
    // then.
    for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    std::string error;
    EXPECT_TRUE(parse(text + "\"last\": 0}", error)) << error;
    EXPECT_FALSE(parse(text + "\"k3\": 0}", error));
    EXPECT_NE(error.find("the key \"k3\" is given twice"), std::string::npos) << error;
}

TEST(JsonFileTest, DescribesWhatTheAuthorWrote) {
    std::string error;
    auto doc = parse(R"([1.50, 1e40, -3, "Main\"menu", null, true, [1, 2], {"a": 1}, ")" + std::string(80, 'x') + "\"]",
                     error);
    ASSERT_TRUE(doc) << error;
    // Numbers come back as written: 1.50 keeps its zero and 1e40 is not spelled out.
    const char* expected[] = {"1.50", "1e40", "-3", "\"Main\\\"menu\"", "null", "true", "an array of 2", "an object"};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(doc->root()[i].describe(), expected[i]);
    std::string longText = doc->root()[8].describe();
    // With its quotes the text has 82 characters; it is cut to 57 and three dots are added, making
    // 60.
    EXPECT_EQ(longText.size(), 60u);
    EXPECT_EQ(longText.substr(57), "...");
}

TEST(JsonFileTest, ReadFileSaysWhenAFileCannotBeRead) {
    std::string error;
    EXPECT_FALSE(JsonDocument::readFile("/nonexistent/Screen.json", error));
    EXPECT_EQ(error, "/nonexistent/Screen.json: cannot be read");
    // A directory exists but has no text to read; it must give the same error as a missing path,
    // replacing the old message.
    EXPECT_FALSE(JsonDocument::readFile("/tmp", error));
    EXPECT_EQ(error, "/tmp: cannot be read");
}

}  // namespace
}  // namespace engine
