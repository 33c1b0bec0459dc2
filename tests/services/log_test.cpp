/*
 * Writes awkward strings through Log and reads the file back, to check that each entry takes
 * exactly one line in escaped form while the copy in memory stays raw.
 */
#include "services/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tools/temp_dir.h"

namespace {

// Text from outside (a web body, an address) cannot forge a line of its own
// or reach the terminal as a control sequence.
TEST(LogTest, ControlCharactersAreEscapedSoEveryLineStaysOneLine) {
    struct Case {
        std::string raw, written;
    };
    const std::vector<Case> cases = {
        {"status fetched: ok\n2026-12-25 09:00:00 [error] forged",
         "status fetched: ok\\n2026-12-25 09:00:00 [error] forged"},
        {"title \x1b[31mred\x1b[0m", "title \\x1b[31mred\\x1b[0m"},
        {"tab\there\r and a bell\a", "tab\\there\\r and a bell\\x07"},
        {"a backslash \\n stays apart from a newline", "a backslash \\\\n stays apart from a newline"},
        {"Ünïcødé 車 passes as it is", "Ünïcødé 車 passes as it is"},
    };
    tools::TempDir dir("throttle-log");
    const std::string file = dir.path() + "/throttle.log";
    {
        // The inner scope destroys the log, and so closes its file, before the file is read.
        services_impl::Log log;
        ASSERT_TRUE(log.openFile(file));
        for (const Case& c : cases) log.error(c.raw);
        EXPECT_EQ(log.lines().back().text, cases.back().raw) << "kept in memory as written";
    }
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // A newline written raw would add a line here and shift the ones after it.
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Just the end is compared, since what the log puts before the level is not fixed by the
        // test.
        const std::string tail = "[error] " + cases[i].written;
        EXPECT_TRUE(lines[i].ends_with(tail)) << lines[i];
    }
}

}  // namespace
