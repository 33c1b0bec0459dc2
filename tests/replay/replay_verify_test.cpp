// The autoplay's whole game recorded, and every drive played back to the
// same end, bit for bit; a replay the content no longer fits is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "replay/level_identity.h"
#include "replay/replay_file.h"
#include "tools/autoplay.h"
#include "tools/headless_host.h"
#include "tools/replay_session.h"
#include "tools/temp_dir.h"

namespace {
namespace fs = std::filesystem;

const std::string kContent = std::string(THROTTLE_SOURCE_DIR) + "/content";

// GoogleTest makes a new fixture object for every test, so what the one recorded game leaves
// behind sits in static members. The tests only read the folder; a test that needs an altered
// replay changes the copy that read() gives it.
class ReplayVerifyTest : public ::testing::Test {
protected:
    // One game for the suite: every level once (and every retry), as a new player plays it.
    static void SetUpTestSuite() {
        folder = std::make_unique<tools::TempDir>("throttle-replays");
        tools::HostOptions o;
        o.contentDirs = {kContent};
        o.console = tools::HostOptions::Console::Quiet;
        tools::HeadlessHost host(std::move(o));
        // EveryDrive keeps the drives that failed as well, so a retried level leaves more than one
        // file. The recorder is declared after the host it watches and therefore goes first when
        // this function ends.
        tools::DriveRecorder recorder(host, kContent, folder->path(), tools::DriveRecorder::Keep::EveryDrive);
        tools::Autoplay bot(host, {.progress = false});
        // What the tests need is copied into the static members here, because host, recorder and
        // bot all end with this function.
        completed = bot.run();
        levels = bot.results().size();
        written = recorder.written();
        errors = recorder.errors();
    }
    static void TearDownTestSuite() { folder.reset(); }

    // Takes a bare file name, unlike the entries of `written`, which are passed to readFile as
    // they are. A failed read is only an EXPECT, since ASSERT cannot be used in a function that
    // returns a value, so the calling test still goes on.
    static replay::Replay read(const std::string& name) {
        replay::Replay r;
        std::string error;
        EXPECT_TRUE(replay::readFile(folder->path() + "/" + name, r, error)) << error;
        return r;
    }

    static inline std::unique_ptr<tools::TempDir> folder;
    static inline bool completed = false;
    static inline std::size_t levels = 0;
    static inline std::vector<std::string> written, errors;
};

TEST_F(ReplayVerifyTest, EveryDriveOfTheAutoplayEndsWhereItEndedWhenPlayedBack) {
    ASSERT_TRUE(completed);
    EXPECT_EQ(levels, 15u);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    // A lower bound, because retries add files: a level failed twice and then won adds three files
    // here but one to completedDrives, which must come to exactly 15.
    ASSERT_GE(written.size(), 15u);
    int completedDrives = 0;
    for (const std::string& file : written) {
        SCOPED_TRACE(file);
        replay::Replay r;
        std::string error;
        ASSERT_TRUE(replay::readFile(file, r, error)) << error;
        completedDrives += r.header.outcome == replay::Outcome::Completed;
        EXPECT_FALSE(r.steps.empty());
        EXPECT_GE(r.header.cars.size(), 1u);
        EXPECT_EQ(r.header.cars.size(), r.header.finalPoses.size());
        const tools::PlaybackResult played = tools::verifyReplay(r, kContent);
        ASSERT_TRUE(played.loaded) << played.error;
        EXPECT_TRUE(played.matched) << played.report;
        // Compared apart from `matched`, so the end of the drive is checked even if the verdict
        // itself were wrong.
        EXPECT_EQ(played.played.header.finalPoses, r.header.finalPoses);
        EXPECT_EQ(played.played.header.coins, r.header.coins);
    }
    EXPECT_EQ(completedDrives, 15);
}

// A drive played back with one step's steering changed strays from its path there, and says so.
TEST_F(ReplayVerifyTest, AChangedInputIsFoundAtTheFirstStepItMovedACar) {
    replay::Replay r = read("chase_01.replay");
    // Keeps the index 500 below in range and leaves steps after it in which the change can show.
    ASSERT_GT(r.steps.size(), 600u);
    // Goes to full lock on the other side, so the input differs by at least 1 whatever was
    // recorded: 0.3 becomes -1, while 0 and -0.3 become 1.
    r.steps[500].steer = r.steps[500].steer > 0 ? -1.0f : 1.0f;
    const tools::PlaybackResult played = tools::verifyReplay(r, kContent);
    ASSERT_TRUE(played.loaded) << played.error;
    EXPECT_FALSE(played.matched);
    // The car's path shows the change ten steps after the input did. Step 510 at 10.20 s means
    // 0.02 s a step. The number belongs to this recorded drive, so it can move when the physics or
    // the autoplay's driving does.
    EXPECT_NE(played.report.find("first: step 510 (10.20 s): Vehicles/Car0 was "), std::string::npos) << played.report;
    EXPECT_NE(played.report.find("m from its recorded path"), std::string::npos) << played.report;
}

TEST_F(ReplayVerifyTest, ALevelFileChangedSinceTheDriveIsRefusedWithItsName) {
    const replay::Replay r = read("takedown_04.replay");
    // The edits go to a copy, because the other tests play their replays against kContent.
    tools::TempDir copy("throttle-replay-content");
    fs::copy(kContent, copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // An author moves the level's spawn a metre.
    const fs::path level = fs::path(copy.path()) / "levels/takedown_04.json";
    nlohmann::json data = nlohmann::json::parse(std::ifstream(level));
    for (auto& child : data["children"])
        if (child["name"] == "Spawn") child["position"][0] = child["position"][0].get<double>() + 1;
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before playableProblem reads it.
    std::ofstream(level) << data.dump(1);

    // playableProblem answers with the reason in words, and with an empty string when the replay
    // can be played, as for takedown_03 below.
    EXPECT_EQ(tools::playableProblem(r, copy.path()),
              "it was recorded on an earlier version of takedown 4 (levels/takedown_04.json has changed since)");
    const tools::PlaybackResult played = tools::verifyReplay(r, copy.path());
    EXPECT_FALSE(played.loaded);
    // The other levels are untouched: their drives still play.
    EXPECT_EQ(tools::playableProblem(read("takedown_03.replay"), copy.path()), "");
    // A prefab the level places is part of it too.
    std::ofstream(fs::path(copy.path()) / "prefabs/world/road_straight.json", std::ios::app) << "\n";
    // A newline at the end leaves the parsed JSON as it was, so this refusal shows that any change
    // to the file's text counts. The same replay passed just before, which leaves the prefab as
    // the only cause.
    EXPECT_NE(tools::playableProblem(read("takedown_03.replay"), copy.path()).find("earlier version of takedown 3"),
              std::string::npos);
}

// Only the header's vehicle is changed, so the level still fits and the vehicle is the one reason
// to refuse. The message takes both number and name from the replay.
TEST_F(ReplayVerifyTest, AVehicleTheGameNoLongerHasIsRefused) {
    replay::Replay r = read("chase_02.replay");
    r.header.vehicle = 99;
    r.header.vehicleName = "Car99";
    const tools::PlaybackResult played = tools::verifyReplay(r, kContent);
    EXPECT_FALSE(played.loaded);
    EXPECT_EQ(played.error, "it was driven with vehicle 99 (Car99), which the game no longer has");
}

}  // namespace

namespace {

// A free drive has no level and no outcome: it is kept when the player leaves it, and plays back as driven.
TEST(ReplayFreeDriveTest, AFreeDriveLeftForTheMenuIsKeptAndPlaysBack) {
    tools::TempDir folder("throttle-free-drive");
    // Declared outside the block so that it outlives the recording host, which is gone before the
    // playback starts.
    replay::Replay r;
    {
        tools::HostOptions o;
        o.contentDirs = {kContent};
        o.console = tools::HostOptions::Console::Quiet;
        tools::HeadlessHost host(std::move(o));
        tools::DriveRecorder recorder(host, kContent, folder.path(), tools::DriveRecorder::Keep::EveryDrive);
        ASSERT_TRUE(host.launch());
        host.frame();
        host.prefs().setInt("Mode", 3);
        ASSERT_TRUE(host.load("Gameplay"));
        auto& in = host.runtime().input();
        for (int i = 0; i < 300; ++i) {
            // Full throttle for frames 0 to 199, then -0.5 to the end, with a turn of 0.7 over
            // frames 61 to 119. The axes are set before each frame so that the frame runs with
            // them.
            in.setAxis("Vertical", i < 200 ? 1.0f : -0.5f);
            in.setAxis("Horizontal", i > 60 && i < 120 ? 0.7f : 0.0f);
            host.frame();
        }
        // Leaving for the menu is what ends a free drive; the recorder is asked for its file after
        // one more frame.
        ASSERT_TRUE(host.load("MainMenu"));
        host.frame();
        ASSERT_EQ(recorder.written().size(), 1u) << ::testing::PrintToString(recorder.errors());
        std::string error;
        ASSERT_TRUE(replay::readFile(recorder.written().front(), r, error)) << error;
    }
    EXPECT_EQ(r.header.level, "free drive");
    EXPECT_EQ(r.header.levelFile, "");
    EXPECT_EQ(r.header.outcome, replay::Outcome::Quit);
    ASSERT_FALSE(r.header.finalPoses.empty());
    // The spawn is at -20 on this axis, so adding 20 gives the distance from it: an end at -18
    // gives 2 and fails, one at 3 gives 23 and passes.
    EXPECT_GT(std::abs(r.header.finalPoses[0].position[2] + 20), 5.0f) << "the car drove off from its spawn";
    const tools::PlaybackResult played = tools::verifyReplay(r, kContent);
    ASSERT_TRUE(played.loaded) << played.error;
    EXPECT_TRUE(played.matched) << played.report;
}

}  // namespace
