// `throttle play --level`: the option, and the game started in that level
// as the level selection would start it.
#include "tools/level_start.h"

#include <gtest/gtest.h>

#include "core/SaveData.h"
#include "frontend/SoundManager.h"
#include "gameplay/GameController.h"
#include "platform/prefs_store.h"
#include "platform/scene_object.h"
#include "tools/headless_host.h"

namespace {

// THROTTLE_SOURCE_DIR has to expand to a string literal, because it is joined to "/content" by
// literal concatenation.
tools::HostOptions shippedGame() {
    tools::HostOptions o;
    o.contentDirs = {THROTTLE_SOURCE_DIR "/content"};
    o.console = tools::HostOptions::Console::Quiet;
    return o;
}

TEST(LevelOptionTest, ReadsTheKindAndTheNumberOrSaysWhatIsWrong) {
    // `left` is what the call must leave in the arguments. The option and its two values are taken
    // out even when a value is refused, as with `race 1`, but when a value is absent the arguments
    // stay as they were.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int mode, number;
        std::vector<std::string> left;
        const char* error;
    };
    const Case cases[] = {
        {{"--width", "800", "--level", "chase", "2"}, true, 2, 2, {"--width", "800"}, ""},
        {{"--level", "takedown", "10"}, true, 1, 10, {}, ""},
        {{"--fullscreen"}, true, 0, 0, {"--fullscreen"}, ""},
        {{"--level", "race", "1"}, false, 0, 0, {}, "--level race: the kinds are takedown and chase"},
        {{"--level", "chase", "0"}, false, 0, 0, {}, "--level chase 0: the level number counts from 1"},
        {{"--level", "chase", "2x"}, false, 0, 0, {}, "--level chase 2x: the level number counts from 1"},
        {{"--level", "chase"}, false, 0, 0, {"--level", "chase"}, "--level needs takedown|chase and a level number"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        tools::LevelChoice level;
        std::string error;
        EXPECT_EQ(tools::takeLevelOption(args, level, error), c.ok) << c.args.size() << " " << error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(level.mode, c.mode) << error;
        // On failure the number is left open, while the mode must still be 0: `chase 0` names a
        // known kind and yet reports mode 0.
        if (c.ok) {
            EXPECT_EQ(level.number, c.number);
        }
        EXPECT_EQ(args, c.left);
    }
}

TEST(LevelStartTest, StartsTheLevelWithTheKeysTheLevelSelectionWrites) {
    struct Case {
        tools::LevelChoice level;
        const char* shown;
    };
    const Case cases[] = {{{1, 3}, "Levels/Level3"}, {{2, 2}, "ParkourLevels/Chase2"}};
    for (const Case& c : cases) {
        tools::HeadlessHost host(shippedGame());
        std::string error;
        ASSERT_TRUE(tools::startLevel(host, c.level, error)) << error;
        host.run(1);
        EXPECT_EQ(host.runtime().screens().activeSceneName(), "Gameplay");
        EXPECT_EQ(host.prefs().getInt("Mode", 0), c.level.mode);
        EXPECT_EQ(host.prefs().getInt("playMode", 0), c.level.mode);
        // Each mode has its own saved counter, and it counts from zero: level 3 of mode 1 is
        // stored as CurrentLevel 2.
        const int current =
            c.level.mode == 1 ? SaveData::instance->CurrentLevel : SaveData::instance->CurrentLevelParkour;
        EXPECT_EQ(current, c.level.number - 1);
        // The object's name carries the number counted from 1, so {2, 2} must show
        // ParkourLevels/Chase2.
        SceneObject* level = host.runtime().world().find(c.shown);
        ASSERT_NE(level, nullptr) << c.shown;
        EXPECT_TRUE(level->activeInHierarchy()) << c.shown;
        EXPECT_NE(SoundManager::instance.get(), nullptr) << "the splash's sound manager came along";
    }
}

TEST(LevelStartTest, ALevelBeyondTheListIsAnError) {
    tools::HeadlessHost host(shippedGame());
    std::string error;
    EXPECT_FALSE(tools::startLevel(host, {2, 99}, error));
    // Finding the text at position 0 makes this a test of how the message begins. The count that
    // follows is not compared, so adding chase levels keeps the test valid as long as there are
    // fewer than 99.
    EXPECT_EQ(error.rfind("there is no chase 99: the game has ", 0), 0u) << error;
    EXPECT_NE(error.find(" chase levels"), std::string::npos) << error;
}

}  // namespace
