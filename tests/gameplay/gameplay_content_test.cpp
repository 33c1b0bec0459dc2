// The gameplay screen as content authors write it: the fixture screen under
// tests/content/gameplay read by the screen reader and played through its buttons.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "engine/screen_reader.h"
#include "gameplay/GameController.h"
#include "platform/animator_host.h"
#include "tests/support/fixture.h"
#include "tests/support/gameplay_fakes.h"

namespace {

// The two literals join at compile time, so the macro has to expand to a quoted string.
const std::string kContent = THROTTLE_SOURCE_DIR "/tests/content/gameplay";

// Runs the screen as data instead of building it in code, as GameplayTest does. Tests go through
// load(), tap visible buttons by path and set contacts by hand, so wiring errors in the content
// show up here.
class GameplayContentTest : public RuntimeTest {
protected:
    FakePhysics physics;

    void SetUp() override {
        RuntimeTest::SetUp();
        // Needs the runtime created by the base SetUp, and comes before any screen is loaded.
        rt->setPhysics(&physics);
    }
    // Stores the mode and level before switching, because the controller reads them as the screen
    // starts. A failed ASSERT leaves only this helper; the calling test continues.
    void load(int mode, int level) {
        std::vector<std::string> errors;
        ASSERT_TRUE(engine::registerContentScreens(rt->screens(), kContent, errors));
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        ASSERT_TRUE(errors.empty()) << errors.front();
        prefs.setInt(Keys::Mode, mode);
        // Both indices are set because the mode decides which of them is used.
        SaveData::instance->CurrentLevel = level;
        SaveData::instance->CurrentLevelParkour = level;
        ASSERT_TRUE(rt->screens().switchTo("Gameplay"));
        frames(1);
    }
    // A missing object counts as not shown, the same as a hidden one or one under a hidden parent.
    bool shown(const std::string& path) {
        SceneObject* o = world().find(path);
        return o && o->activeInHierarchy();
    }
    // Refuses a button the player could not see, so a test cannot click its way through a closed
    // panel.
    void tap(const std::string& path) {
        SceneObject* o = world().find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is hidden";
        o->getComponent<Button>()->click();
    }
    std::string text(const std::string& path) { return world().find(path)->getComponent<Text>()->text; }
    FakeAds& ads() { return *world().findObjectOfType<FakeAds>(); }
    SceneObject& car() { return *GameController::instance->players[0]; }
};

// Follows one failed attempt from the countdown to the reload, with the reward video standing
// between the Skip button and the unlocked level.
TEST_F(GameplayContentTest, TimedLevelRunsOutAndIsSkippedThroughTheFailedPanel) {
    load(1, 0);
    // Loading has to stay free of error lines; the offending text is printed for each one found.
    for (auto& line : log.lines()) EXPECT_NE(line.level, services_impl::Log::Level::Error) << line.text;
    EXPECT_TRUE(shown("Canvas/Pause")) << "the start event shows the pause button";
    EXPECT_TRUE(shown("Canvas/Objective"));
    EXPECT_EQ(text("Canvas/Timer/Text"), "01:29");
    tap("Canvas/Steer1");
    EXPECT_EQ(prefs.getInt(Keys::Control, -1), 1);
    EXPECT_TRUE(shown("Canvas/Steer1/Glow"));
    EXPECT_EQ(scheme.mobileControlScheme(), 2);

    // The 90 s limit reaches zero at 89 s, since the first tick runs at once. The wait ends half a
    // second after that.
    seconds(89.5f);
    EXPECT_TRUE(shown("Canvas/FailedBanner"));
    EXPECT_FALSE(shown("Canvas/Pause")) << "the failure event hides it";
    // Covers the 5 s between failure and dialogue, plus the overlay shown before the panel opens.
    seconds(5.5f);
    ASSERT_TRUE(shown("Canvas/LevelFailed"));
    tap("Canvas/LevelFailed/Skip");
    // Skipping takes effect when the video is finished, not when the button is pressed.
    ASSERT_TRUE(ads().grant());
    EXPECT_EQ(SaveData::instance->Level(), 2);
    seconds(0.5f);
    // The name was the same before the skip, so it is the closed panel and the restarted clock
    // below that prove a fresh load.
    EXPECT_EQ(rt->screens().activeSceneName(), "Gameplay");
    EXPECT_FALSE(shown("Canvas/LevelFailed"));
    EXPECT_EQ(text("Canvas/Timer/Text"), "01:29") << "every level is unlocked: the random pick is level 0";
}

// Beating the enemy pays 250 coins and raises the stored level from 2 to 3. Doubling adds another
// 250 after the video and then removes its button, so the reward cannot be doubled again.
TEST_F(GameplayContentTest, EnemyLevelIsWonDoubledAndLeftForTheNextLevel) {
    prefs.setInt(Keys::Level, 2);
    load(1, 1);
    EXPECT_FALSE(shown("Canvas/Timer"));
    // Contact is held rather than entered once, because the enemy is worn down over time; about
    // ten seconds finish it.
    physics.stay(*world().find("Levels/Level1/Enemy"), car());
    seconds(10.1f);
    EXPECT_TRUE(shown("Canvas/CompleteBanner"));
    EXPECT_EQ(SaveData::instance->Coins(), 250);
    EXPECT_EQ(SaveData::instance->Level(), 3);
    seconds(5.5f);
    ASSERT_TRUE(shown("Canvas/LevelComplete"));
    EXPECT_EQ(text("Canvas/LevelComplete/Reward/Amount"), "250");
    tap("Canvas/LevelComplete/Double");
    ASSERT_TRUE(ads().grant());
    EXPECT_EQ(SaveData::instance->Coins(), 500);
    EXPECT_EQ(text("Canvas/LevelComplete/Reward/Amount"), "500");
    EXPECT_FALSE(shown("Canvas/LevelComplete/Double"));
    tap("Canvas/LevelComplete/Menu");
    seconds(0.5f);
    EXPECT_EQ(rt->screens().activeSceneName(), "MainMenu");
}

// The finish plays in steps after a single contact: doors first, the helicopter and its camera
// about 3 s later, then the completion banner, and finally the dialogue.
TEST_F(GameplayContentTest, ChaseFinishWithoutRewardHidesTheCoinGroup) {
    load(2, 1);
    EXPECT_TRUE(shown("Canvas/Respawn"));
    EXPECT_FALSE(shown("Canvas/Objective")) << "an empty objective";
    physics.enter(*world().find("Levels/Chase1/Finish"), car());
    seconds(0.1f);
    EXPECT_TRUE(world().find("Levels/Chase1/Finish/Door")->getComponent<Animator>()->isPlaying());
    seconds(3);
    EXPECT_TRUE(world().find("Levels/Chase1/Finish/Heli")->getComponent<Animator>()->isPlaying());
    EXPECT_TRUE(shown("Cameras/HeliCam"));
    seconds(4);
    EXPECT_TRUE(shown("Canvas/CompleteBanner"));
    seconds(5.5f);
    ASSERT_TRUE(shown("Canvas/LevelComplete"));
    EXPECT_FALSE(shown("Canvas/LevelComplete/Reward"));
    EXPECT_FALSE(shown("Canvas/LevelComplete/Double"));
    EXPECT_EQ(SaveData::instance->Coins(), 0);
    seconds(30);
    EXPECT_FALSE(shown("Canvas/LevelFailed")) << "the 2 min clock stopped at completion";
}

// Damages a copy of the valid screen in two places and expects both fields to be named. The
// untouched playableLevels must not appear, so the reader reports only what is wrong.
TEST_F(GameplayContentTest, ReaderReportsTheControllersBadCounts) {
    nlohmann::json screen;
    std::ifstream(kContent + "/Gameplay.json") >> screen;
    // Relies on the controller sitting on the first object of the fixture screen. If it moved,
    // nothing would be damaged and the read below would succeed, failing the test.
    for (auto& c : screen["objects"][0]["components"])
        if (c["type"] == "GameController") {
            c["Glow"].erase(2);
            c["ParkourPlayableLevels"] = 3;
        }
    // The hash of the source path keeps test runs from different checkouts out of each other's
    // directory.
    auto dir = std::filesystem::temp_directory_path() /
               ("throttle_gameplay_bad_" + std::to_string(std::hash<std::string>{}(kContent)));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reader opens it.
    std::ofstream(dir / "Gameplay.json") << screen.dump();
    std::vector<engine::Object*> roots;
    std::vector<std::string> errors;
    // An EXPECT rather than an ASSERT, so the directory is still removed when this fails.
    EXPECT_FALSE(engine::readScreenFile(world(), (dir / "Gameplay.json").string(), roots, errors));
    std::filesystem::remove_all(dir);
    std::string all;
    for (auto& e : errors) all += e + "\n";
    EXPECT_NE(all.find("GameController.Glow"), std::string::npos) << all;
    EXPECT_NE(all.find("GameController.ParkourPlayableLevels"), std::string::npos) << all;
    EXPECT_EQ(all.find("GameController.playableLevels"), std::string::npos) << all;
}

}  // namespace
