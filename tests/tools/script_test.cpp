/*
 * Pins down how parseScript cuts script text into words and reports faults line by line. One test
 * flattens single lines to a string through words() and compares them with a table; the other
 * reads the parsed entries of a longer script directly.
 */
#include "tools/script.h"

#include <gtest/gtest.h>

namespace {

// Words of a one-line script, quoted ones marked with « ».
std::string words(const std::string& line) {
    auto lines = tools::parseScript(line);
    if (lines.empty()) return "(none)";
    if (!lines[0].error.empty()) return "error: " + lines[0].error;
    std::string out;
    for (auto& w : lines[0].words) out += (out.empty() ? "" : " ") + (w.quoted ? "«" + w.text + "»" : w.text);
    return out;
}

TEST(ScriptParse, SplitsWordsQuotesAndComments) {
    struct Case {
        const char* line;
        const char* words;
    } cases[] = {
        {"tap Canvas/Play", "tap Canvas/Play"},
        {"  wait\t7   # the splash", "wait 7"},
        {"expect text Canvas/Title == \"Two words\"", "expect text Canvas/Title == «Two words»"},
        {"expect log \"a # inside quotes\" # outside", "expect log «a # inside quotes»"},
        {R"(call T.Say "say \"hi\" and \\ back")", R"(call T.Say «say "hi" and \ back»)"},
        {R"(call T.Say "a\nb")", R"(call T.Say «a\nb»)"},
        {"set T.label \"\"", "set T.label «»"},
        {"prefs name text\"Red\"", "prefs name text «Red»"},
        {"# only a comment", "(none)"},
        {"expect active Traffic/Mover#2 # the second", "expect active Traffic/Mover#2"},
        {"expect active Mover#2#3", "expect active Mover#2#3"},
        {"   ", "(none)"},
        {"expect text X == \"open", "error: a quoted text is not closed"},
    };
    for (const Case& c : cases) EXPECT_EQ(words(c.line), c.words) << c.line;
}

TEST(ScriptParse, KeepsLineNumbersOfCommandsAndOfBadLines) {
    auto lines = tools::parseScript("fresh\n\n# note\r\nlaunch\r\nexpect log \"x\n  wait 1\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(lines[1].number, 4);
    EXPECT_EQ(lines[1].words.size(), 1u) << "a carriage return is no word";
    EXPECT_EQ(lines[2].number, 5);
    EXPECT_FALSE(lines[2].error.empty());
    EXPECT_EQ(lines[3].number, 6);
}

}  // namespace
