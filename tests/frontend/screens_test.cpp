// The front-end screens as content authors write them: read from screen
// files, driven through their buttons.
#include <string>
#include <vector>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "engine/screen_reader.h"
#include "frontend/LoadScene.h"
#include "frontend/PlayerSelection.h"
#include "platform/render_material.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

// The macro must be a string literal, since it is joined to the path at compile time.
const std::string kScreens = THROTTLE_SOURCE_DIR "/tests/content/frontend";

// Object paths in these tests are names from the screen files, so renaming an object there breaks
// them. A failed ASSERT inside launch or tap leaves just that helper, and the test itself goes on.
class FrontendScreensTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        localClock.set({2026, 12, 7, 9, 30, 0}, 0);
        std::vector<std::string> errors;
        ASSERT_TRUE(engine::registerContentScreens(rt->screens(), kScreens, errors));
        // errors.front() is evaluated only when the check fails, so an empty list is no problem.
        ASSERT_TRUE(errors.empty()) << errors.front();
    }
    void launch(const std::string& screen) {
        ASSERT_TRUE(rt->launch(screen)) << (log.lines().empty() ? "" : log.lines().back().text);
        frames(2);
    }
    // Reports a missing object but still returns null, so callers have to test the pointer before
    // they use it.
    SceneObject* at(const std::string& path) {
        SceneObject* o = world().find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    void tap(const std::string& path) {
        SceneObject* o = at(path);
        ASSERT_NE(o, nullptr);
        // A hidden parent counts as hidden too, since a player could not reach the button. click()
        // is called directly, and the frame after it lets the effects show.
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is hidden";
        o->getComponent<Button>()->click();
        frames(1);
    }
    bool isShown(const std::string& path) {
        SceneObject* o = at(path);
        return o && o->activeInHierarchy();
    }
};

TEST_F(FrontendScreensTest, ALevelButtonNotNamedByANumberStopsTheLoad) {
    std::vector<std::string> errors;
    std::vector<engine::Object*> roots;
    // The level number is taken from the button's name, so a button called Back inside the grid
    // cannot be read. The reader has to refuse the file with a single error that names both the
    // field and the object's path.
    EXPECT_FALSE(engine::readScreenFile(world(), THROTTLE_SOURCE_DIR "/tests/content/frontend_bad/LevelSelection.json",
                                        roots, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("LevelSelection.LevelsPanel"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"Canvas/Levels/Grid/Back\" is not a decimal integer"), std::string::npos) << errors[0];
}

TEST_F(FrontendScreensTest, MenuFirstStartSettingsLinksCalendarAndPlay) {
    launch("MainMenu");
    // Nothing was stored before, so these values are the defaults the menu puts in place at its
    // first start.
    EXPECT_EQ(prefs.getString(Keys::QualityLevel), "High");
    EXPECT_FLOAT_EQ(prefs.getFloat(Keys::musicVolume, 0), 1.0f);
    EXPECT_EQ(audio.currentMusic(), "menu_music");
    EXPECT_FALSE(isShown("Canvas/Settings"));
    EXPECT_TRUE(isShown("Canvas/Calendar/Panel")) << "the first run's reward opens the calendar";
    EXPECT_TRUE(isShown("Canvas/Calendar/Notify"));

    tap("Canvas/Calendar/Panel/Day0/Claim");
    EXPECT_EQ(SaveData::instance->Coins(), 250);
    EXPECT_EQ(world().find("Canvas/Calendar/Panel/Day0/Label")->getComponent<Text>()->text, "COLLECTED");
    EXPECT_EQ(world().find("Canvas/Calendar/Panel/Card/Amount")->getComponent<Text>()->text, "250");
    tap("Canvas/Calendar/Panel/Close");
    EXPECT_FALSE(isShown("Canvas/Calendar/Panel"));

    tap("Canvas/OpenSettings");
    tap("Canvas/Settings/Control2");
    // Choosing one control must also put out the glow of the others, which is why both glows are
    // checked.
    EXPECT_EQ(prefs.getInt(Keys::Control, 0), 2);
    EXPECT_TRUE(isShown("Canvas/Settings/Control2/Glow"));
    EXPECT_FALSE(isShown("Canvas/Settings/Control0/Glow"));
    tap("Canvas/Settings/Graphics0");
    EXPECT_EQ(prefs.getString(Keys::QualityLevel), "Low");
    // The button's index and the quality level differ: button 0 stores 0 under Graphics but sets
    // level 1.
    EXPECT_EQ(quality.qualityLevel(), 1);
    EXPECT_EQ(prefs.getInt(Keys::Graphics, -1), 0);
    // One slider move has to reach both the audio service and the stored preference; otherwise the
    // volume would be lost at the next start.
    world().find("Canvas/Settings/Volume")->getComponent<Slider>()->setValue(0.4f);
    EXPECT_FLOAT_EQ(audio.volume(), 0.4f);
    EXPECT_FLOAT_EQ(prefs.getFloat(Keys::musicVolume, 0), 0.4f);

    // Two link buttons are tapped but the list must hold a single address, so one of the taps
    // opens nothing.
    tap("Canvas/Site");
    tap("Canvas/FileLink");
    EXPECT_EQ(app.openedUrls(), std::vector<std::string>{"https://example.com/throttle"});

    tap("Canvas/Play");
    EXPECT_EQ(rt->screens().activeSceneName(), "PlayerSelection");
    EXPECT_EQ(audio.currentMusic(), "menu_music") << "the sound manager came along";
    // The sound object has to outlive the scene switch, or the music would stop between screens.
    EXPECT_NE(world().find("Sound"), nullptr);
}

TEST_F(FrontendScreensTest, MenuVisitedAgainStartsFromItsDataWithTheSameSoundManager) {
    launch("MainMenu");
    // Kept across two scene switches, to be compared with the instance found after the return.
    Ref<SoundManager> first = SoundManager::instance;
    tap("Canvas/Play");
    tap("Canvas/Back");
    frames(2);
    EXPECT_EQ(rt->screens().activeSceneName(), "MainMenu");
    EXPECT_EQ(SoundManager::instance.get(), first.get());
    // A second visit must not leave two managers. Together with the check above, this shows that
    // the first one is the survivor.
    EXPECT_EQ(world().findObjectsOfType<SoundManager>().size(), 1u);
    EXPECT_EQ(audio.currentMusic(), "menu_music");
    EXPECT_TRUE(isShown("Canvas/Calendar/Panel")) << "the unclaimed reward is offered again";
}

TEST_F(FrontendScreensTest, GarageBuysAVehicleAndCustomisesIt) {
    // Enough for the vehicle at 500 and a colour at 100, with nothing left for the spoiler, so the
    // last purchase has to fail.
    SaveData::instance->setCoins(600);
    launch("PlayerSelection");
    EXPECT_TRUE(isShown("Garage/Car0"));
    EXPECT_TRUE(isShown("Canvas/Play"));
    EXPECT_TRUE(isShown("Canvas/Locks/Lock1"));
    EXPECT_EQ(materials.material("car0_paint").color(), (Color{0.8f, 0.1f, 0.1f, 1}))
        << "the stored (factory) paint goes on when the vehicle is first shown";

    tap("Canvas/Next");
    EXPECT_TRUE(isShown("Garage/Car1"));
    EXPECT_FALSE(isShown("Canvas/Play"));
    EXPECT_TRUE(isShown("Canvas/Buy"));
    EXPECT_EQ(world().find("Canvas/PriceTag/Price")->getComponent<Text>()->text, "500");
    tap("Canvas/Buy");
    EXPECT_EQ(SaveData::instance->Coins(), 100);
    // Stored keys use the vehicle's own number, 11, not its position 1 in the garage. The colour
    // keys below do the same.
    EXPECT_EQ(prefs.getString("UnlockedPlayer11"), "Purchased");
    EXPECT_TRUE(isShown("Canvas/Play"));
    EXPECT_FALSE(isShown("Canvas/Locks/Lock1"));

    tap("Canvas/CustomiseBtn");
    ASSERT_TRUE(isShown("Canvas/Customise"));
    tap("Canvas/Customise/Colors/Color1");
    // Picking a colour that is not owned just previews it and offers the purchase.
    EXPECT_TRUE(isShown("Canvas/Customise/BuyColor"));
    tap("Canvas/Customise/BuyColor");
    EXPECT_EQ(SaveData::instance->Coins(), 0);
    EXPECT_EQ(prefs.getInt(Keys::colorPurchased(11, 1), 0), 2);
    // Buying also selects: the new colour becomes the stored choice without another tap.
    EXPECT_EQ(prefs.getInt(Keys::PlayerColor(11), -1), 1);
    tap("Canvas/Customise/TabSpoilers");
    tap("Canvas/Customise/Spoilers/Spoiler1");
    tap("Canvas/Customise/BuySpoiler");
    // With 0 coins the purchase is refused, yet the spoiler stays on the car as a preview.
    EXPECT_TRUE(isShown("Canvas/Customise/NoCash"));
    EXPECT_TRUE(isShown("Garage/Car1/Spoiler1")) << "the preview stays until back";
    // Closing takes the unpaid spoiler off again but keeps the blue paint that was bought.
    tap("Canvas/Customise/CloseCustomise");
    EXPECT_FALSE(isShown("Canvas/Customise"));
    EXPECT_FALSE(isShown("Garage/Car1/Spoiler1"));
    EXPECT_EQ(materials.material("car1_paint").color(), (Color{0.1f, 0.3f, 0.9f, 1}));
    EXPECT_TRUE(PlayerSelection::instance->defaultPosition);

    tap("Canvas/Back");
    EXPECT_EQ(rt->screens().activeSceneName(), "MainMenu");
}

TEST_F(FrontendScreensTest, LevelSelectionOpensWhatProgressAllows) {
    SaveData::instance->setLevel(2);
    launch("LevelSelection");
    EXPECT_FALSE(isShown("Canvas/Levels"));
    tap("Canvas/Modes/Mode1");
    ASSERT_TRUE(isShown("Canvas/Levels"));
    std::vector<bool> open;
    // Buttons are named from 1. With the stored level at 2, the first two are open and the other
    // four locked.
    for (int i = 1; i <= 6; ++i)
        open.push_back(world().find("Canvas/Levels/Grid/" + std::to_string(i))->getComponent<Button>()->interactable);
    EXPECT_EQ(open, (std::vector<bool>{true, true, false, false, false, false}));
    tap("Canvas/Back");
    // This Back goes through the loading panel, so the test reads the requested scene name, not
    // the active one.
    EXPECT_EQ(LoadScene::SceneName, "PlayerSelection");
    EXPECT_TRUE(isShown("Canvas/Loading"));
}

}  // namespace
