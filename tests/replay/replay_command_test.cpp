// `throttle replay FILE --verify` and `throttle autoplay --record DIR` as QA runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// Runs the built executable through a shell and judges it by exit status, console text and the
// files it leaves. One test records a level with the autoplay, verifies that recording, then
// damages copies of it in three ways and expects each to be refused. The recording made by the
// first command is the input for everything after it, so its checks are assertions that stop the
// test.
struct Outcome {
    int status = -1;
    std::string out;
};

// Errors are merged into the output, so one string holds both. The pipe is read to its end before
// pclose waits for the command. A status of -1 means that the command could not be started or did
// not exit normally.
Outcome run(const std::string& command) {
    Outcome r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ReplayCommandTest, ARecordedLevelVerifiesAndABrokenFileIsOneErrorWithNothingWritten) {
    tools::TempDir dir("throttle-replay-command");
    const std::string bin = THROTTLE_BINARY;
    Outcome recorded = run(bin + " autoplay --quiet --levels 1 --chase 0 --record " + dir.path() + "/rec");
    ASSERT_EQ(recorded.status, 0) << recorded.out;
    EXPECT_NE(recorded.out.find("1 replays written to " + dir.path() + "/rec"), std::string::npos) << recorded.out;
    const fs::path good = fs::path(dir.path()) / "rec/takedown_01.replay";
    ASSERT_TRUE(fs::exists(good));

    Outcome ok = run(bin + " replay " + good.string() + " --verify");
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_NE(ok.out.find("takedown 1 completed in "), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("2 cars at their recorded poses: verified"), std::string::npos) << ok.out;

    const std::string bytes = bytesOf(good);
    std::string later = bytes;
    // Byte 4 belongs to the format version. The checksum no longer fits either, yet the version
    // message is expected, so the version has to be judged before the checksum.
    later[4] = 9;
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"truncated.replay", bytes.substr(0, bytes.size() - 10), "it is truncated or damaged"},
        {"garbled.replay", std::string(bytes).replace(100, 4, "XXXX"), "it is truncated or damaged"},
        {"later.replay", later, "written in replay format 9 by a later version of the game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = fs::path(dir.path()) / c.name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the command reads them.
        std::ofstream(file, std::ios::binary) << c.bytes;
        const auto before = fs::directory_iterator(dir.path());
        Outcome bad = run(bin + " replay " + file.string() + " --verify");
        EXPECT_EQ(bad.status, 2) << bad.out;
        // rfind with position 0 matches only at the start, so this asks that the output begin with
        // the file's name.
        EXPECT_EQ(bad.out.rfind("replay: " + file.string() + ": ", 0), 0u) << bad.out;
        EXPECT_NE(bad.out.find(c.says), std::string::npos) << bad.out;
        EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1) << "one error line";
        EXPECT_EQ(bytesOf(file), c.bytes) << "the file is left as it was";
    }
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) files += e.is_regular_file();
    // The recording in rec and the three damaged copies make four.
    EXPECT_EQ(files, 4u) << "a refused replay writes nothing";
}

}  // namespace
