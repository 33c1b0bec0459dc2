// check-content and the autoplay's start gate: the same full check of a
// content folder, including the screens a whole game needs.
#include "tools/check_content.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "tools/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The cases damage copies of this folder; it must itself stay unchanged, as each case copies it
// and the last check reads it.
const std::string kShipped = std::string(THROTTLE_SOURCE_DIR) + "/content";

// Returns the command's output with its error stream merged in. `status` gets the raw wait status,
// to be read with WIFEXITED and WEXITSTATUS; if the pipe cannot be opened it keeps the caller's
// value and the text is empty.
std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    // A longer line arrives in pieces of up to 511 characters, which the appending joins again.
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    status = ::pclose(p);
    return out;
}

void edit(const std::string& file, const std::string& from, const std::string& to) {
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    auto at = text.find(from);
    // If the content no longer holds the text to replace, the test fails here, naming it, and the
    // file is not rewritten.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST(CheckContentGateTest, AMissingScreenOrAFieldErrorStopsCheckContentAndTheAutoplay) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> spoil;
        std::string problem;
    };
    // The second edit leaves valid JSON and changes only a value's type, from false to the string
    // "no", so the field check has to find it, not the parser.
    const Case cases[] = {
        {"the gameplay screen is missing", [](const std::string& d) { fs::remove(d + "/Gameplay.json"); },
         "no screen Gameplay"},
        {"a field of the main menu holds the wrong kind",
         [](const std::string& d) { edit(d + "/MainMenu.json", "\"active\": false", "\"active\": \"no\""); },
         "MainMenu.json: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools::TempDir dir("throttle-check");
        fs::copy(kShipped, dir.path(), fs::copy_options::recursive);
        c.spoil(dir.path());

        std::vector<std::string> problems = tools::contentProblems(dir.path());
        // One fault must give exactly one problem, without follow-up errors. It is an ASSERT
        // because problems[0] is read below.
        ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];

        int status = 0;
        std::string out = run(std::string(THROTTLE_BINARY) + " check-content --content " + dir.path(), status);
        // Both halves count: a program ended by a signal has no exit code and must not pass as a
        // refusal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
        EXPECT_NE(out.find(problems[0]), std::string::npos) << out;

        out = run(std::string(THROTTLE_BINARY) + " autoplay --quiet --content " + dir.path(), status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
        EXPECT_NE(out.find(problems[0]), std::string::npos) << out;
        EXPECT_NE(out.find("the content has errors"), std::string::npos) << out;
    }
    // The undamaged folder has no problems, so the one found in each case comes from its damage.
    EXPECT_TRUE(tools::contentProblems(kShipped).empty());
}

}  // namespace
