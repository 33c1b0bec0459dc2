/*
 * Exercises the main menu from its first start to its second visit: default and stored settings,
 * rewarded videos and interstitials, the back key, links, screen changes, data checks and the
 * sound manager that outlives its screen. buildMenu() assembles the objects without running them,
 * so stored preferences, platform and ad facade are put in place before start(). Results are then
 * read from preferences, audio, quality level, object visibility and the click count. Tests that
 * loop over cases call freshCase() and empty the object lists before building again.
 */
#include <string>
#include <vector>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "frontend/GraphicSetting.h"
#include "frontend/MainMenu.h"
#include "platform/scene_loader.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

class MainMenuTest : public FrontendTest {
protected:
    MainMenu* menu = nullptr;
    GraphicSetting* graphics = nullptr;
    Slider* slider = nullptr;
    // buildMenu() appends to these and does not empty them. A test that builds more than once has
    // to clear them first, or index 0 would still name an object of an earlier case.
    std::vector<engine::Object*> glow, graphicsGlow, looks;

    // The menu screen: dialogs, the slider wired to changeVolume, both
    // highlight rows, and the quality chooser with its six looks.
    void buildMenu(bool withSound = true) {
        if (withSound) addSound();
        auto* canvas = object("Canvas");
        menu = add<MainMenu>(canvas);
        menu->NextScene = Scenes::LevelSelection;
        menu->SettingDialogue = object("Settings", canvas);
        menu->ExitDialogue = object("Exit", canvas);
        menu->Shop = object("Shop", canvas);
        menu->LoadingScreen = object("Loading", canvas);
        slider = add<Slider>(object("Volume", canvas));
        // The handler is bound by its name, so a change of the slider's value reaches the menu
        // through the event and not by a direct call.
        slider->onValueChanged.add(wire(menu, "changeVolume"));
        menu->volumeSlider = slider;
        for (int i = 0; i < 3; ++i) {
            glow.push_back(object("Glow" + std::to_string(i), canvas));
            menu->Glow.emplace_back(glow.back());
            graphicsGlow.push_back(object("GraphicsGlow" + std::to_string(i), canvas));
            menu->Graphics_Glow.emplace_back(graphicsGlow.back());
        }
        auto* chooser = object("Quality", canvas);
        graphics = add<GraphicSetting>(chooser);
        // The order here fixes the layout of looks: indices 0 and 1 are low, 2 and 3 medium, 4 and
        // 5 high. The expected lists in the tests rely on it.
        for (auto* group : {&graphics->lowGraphic, &graphics->mediumGraphic, &graphics->highGraphic})
            for (int k = 0; k < 2; ++k) {
                looks.push_back(object("Look" + std::to_string(looks.size()), chooser));
                group->emplace_back(looks.back());
            }
    }
    // Which look of each group is shown: "chosen" groups show element 0 only.
    std::vector<bool> lookStates() const {
        std::vector<bool> s;
        for (auto* l : looks) s.push_back(l->activeSelf());
        return s;
    }
};

TEST_F(MainMenuTest, FirstStartStoresFullVolumeHighQualityAndTheFirstHighlights) {
    // Volume and quality begin at values that differ from the defaults, so the 1.0 and the level 4
    // checked below must come from the menu's start.
    audio.setVolume(0.25f);
    quality.setQualityLevel(0);
    buildMenu();
    start();
    frames(1);

    // The fallback of -1 is no valid volume, so a key that was not written fails here.
    EXPECT_FLOAT_EQ(prefs.getFloat(Keys::musicVolume, -1), 1.0f);
    EXPECT_FLOAT_EQ(audio.volume(), 1.0f) << "the slider's change event applies the stored volume";
    EXPECT_EQ(prefs.getString(Keys::QualityLevel), "High");
    EXPECT_EQ(quality.qualityLevel(), 4);
    EXPECT_EQ(clicks(), 1) << "choosing the quality the first time clicks";
    // Read in pairs: low shows its second look, medium its second, and high, the chosen group, its
    // first.
    EXPECT_EQ(lookStates(), (std::vector<bool>{false, true, false, true, true, false}));
    EXPECT_TRUE(prefs.hasKey(Keys::Control));
    // A stored 0 is the index of the first highlight, which is why the first of each row is the
    // one shown.
    EXPECT_EQ(prefs.getInt(Keys::Control, -1), 0);
    EXPECT_EQ(prefs.getInt(Keys::Graphics, -1), 0);
    EXPECT_EQ((std::vector<bool>{shown(glow[0]), shown(glow[1]), shown(glow[2])}),
              (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(shown(graphicsGlow[0]));
    for (auto& d : {menu->SettingDialogue, menu->ExitDialogue, menu->Shop, menu->LoadingScreen})
        EXPECT_FALSE(shown(d.get())) << d->name();
    EXPECT_EQ(audio.currentMusic(), "menu_music");
}

TEST_F(MainMenuTest, StoredSchemeOutsideTheRowChangesNothing) {
    // The row has three highlights, so 5 lies past its end and -1 before its start.
    prefs.setInt(Keys::Control, 5);
    prefs.setInt(Keys::Graphics, -1);
    buildMenu();
    // Leaves the first and third highlights shown, a pattern that no valid choice produces because
    // a choice shows exactly one. If the start rewrote the row, the pattern would be gone.
    world().setBuiltActive(*glow[1], false);
    start();
    frames(1);
    EXPECT_EQ(prefs.getInt(Keys::Control, 0), 5);
    EXPECT_EQ(prefs.getInt(Keys::Graphics, 0), -1);
    EXPECT_EQ((std::vector<bool>{shown(glow[0]), shown(glow[1]), shown(glow[2])}),
              (std::vector<bool>{true, false, true}));
    // A valid choice still works after a bad stored one: it lights the third highlight alone and
    // replaces the stored 5.
    menu->SetControl(2);
    EXPECT_EQ((std::vector<bool>{shown(glow[0]), shown(glow[1]), shown(glow[2])}),
              (std::vector<bool>{false, false, true}));
    EXPECT_EQ(prefs.getInt(Keys::Control, 0), 2);
}

TEST_F(MainMenuTest, StoredQualityIsAppliedEachTimeTheChooserIsEnabled) {
    struct Case {
        const char* stored;
        int level;  // -1: unchanged
        std::vector<bool> looks;
    };
    // The names map to levels 1, 3 and 4. The last row differs from a known name by its first
    // letter alone and matches nothing, so the level stays put and all six looks remain shown as
    // built.
    const std::vector<Case> cases{
        {"Low", 1, {true, false, false, true, false, true}},
        {"Medium", 3, {false, true, true, false, false, true}},
        {"High", 4, {false, true, false, true, true, false}},
        {"high", -1, {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        freshCase();
        looks.clear();
        glow.clear();
        graphicsGlow.clear();
        quality.setQualityLevel(0);
        // Has to be stored before start(), because that is when the chooser reads it.
        prefs.setString(Keys::QualityLevel, c.stored);
        buildMenu();
        // No frame is run afterwards: the stored choice must already be applied when start()
        // returns.
        start();
        // A level of -1 in the table stands for no change, so the 0 set above is expected.
        EXPECT_EQ(quality.qualityLevel(), c.level < 0 ? 0 : c.level);
        EXPECT_EQ(lookStates(), c.looks);
        EXPECT_EQ(prefs.getString(Keys::QualityLevel), c.stored) << "applying a stored choice does not rewrite it";
        EXPECT_EQ(clicks(), 0);
    }
    // Continues with the menu of the last case, whose stored value is "high". Index 7 matches no
    // quality and leaves that value alone; index 0 stores "Low" and sets level 1.
    graphics->updateGraphics(7);
    EXPECT_EQ(prefs.getString(Keys::QualityLevel), "high");
    graphics->updateGraphics(0);
    EXPECT_EQ(prefs.getString(Keys::QualityLevel), "Low");
    EXPECT_EQ(quality.qualityLevel(), 1);
}

TEST_F(MainMenuTest, TwoCompletedVideosPayFourHundredCoinsAndASkippedOneNothing) {
    TestAds* ads = addAds();
    buildMenu();
    start();
    frames(1);
    // The start preloads one interstitial of each kind, before any button is pressed.
    EXPECT_EQ(ads->count("LoadInterstitialAd"), 1);
    EXPECT_EQ(ads->count("LoadInterstitialAd_MainMenu"), 1);
    menu->WatchVideo();
    // Completes the pending request. Asserting on the result stops the test here if WatchVideo()
    // asked for nothing, instead of letting it show up later as a wrong balance.
    ASSERT_TRUE(ads->grant()) << "no rewarded request is pending";
    menu->WatchVideo();
    ASSERT_TRUE(ads->grant()) << "no rewarded request is pending";
    // Each completed video pays 200, and the balance begins at zero.
    EXPECT_EQ(SaveData::instance->Coins(), 400);
    menu->WatchVideo();
    ads->skip();
    EXPECT_EQ(SaveData::instance->Coins(), 400);
    EXPECT_EQ(ads->calls.back(), "ShowRewardedVideo") << "the facade alternates the rewarded formats";
}

TEST_F(MainMenuTest, WithoutAFacadeTheAdButtonsDoNothing) {
    buildMenu();
    start();
    menu->WatchVideo();
    menu->ShowInt();
    // Gives anything the two calls might have put off a chance to run before the balance is read.
    frames(30);
    EXPECT_EQ(SaveData::instance->Coins(), 0);
}

TEST_F(MainMenuTest, MenuInterstitialPreloadsAgainWhenItIsOver) {
    TestAds* ads = addAds();
    buildMenu();
    start();
    frames(1);
    menu->ShowInt();
    seconds(0.5f);
    EXPECT_EQ(ads->count("ShowInterstitialAd_MainMenu"), 1);
    // The first load is the preload at start; the second follows once the shown interstitial is
    // over.
    EXPECT_EQ(ads->count("LoadInterstitialAd_MainMenu"), 2);
}

TEST_F(MainMenuTest, BackKeyOpensTheExitDialogOnlyOnAndroid) {
    const std::vector<std::pair<RuntimePlatform, bool>> cases{
        {RuntimePlatform::Android, true}, {RuntimePlatform::Desktop, false}, {RuntimePlatform::IPhonePlayer, false}};
    for (auto [platform, opens] : cases) {
        SCOPED_TRACE(static_cast<int>(platform));
        freshCase();
        looks.clear();
        glow.clear();
        graphicsGlow.clear();
        // Chosen before the menu is built, so the menu runs on this platform from its first frame.
        app.setPlatform(platform);
        buildMenu();
        start();
        frames(2);
        // Checked before the key goes down, so an open dialog below can be put down to the key.
        EXPECT_FALSE(shown(menu->ExitDialogue.get()));
        rt->input().setKey(std::string(keys::back), true);
        frames(1);
        EXPECT_EQ(shown(menu->ExitDialogue.get()), opens);
    }
}

TEST_F(MainMenuTest, OnlyWebAddressesAreOpened) {
    // Accepted entries use http or https in upper or lower case and have a host after the slashes.
    // The others fail for another scheme, a missing host, a space or line break inside, or for
    // being empty.
    const std::vector<std::pair<std::string, bool>> cases{
        {"https://example.com/game?id=3", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;end", false},
        {"https://", false},
        {"https://exa mple.com", false},
        {"https://example.com\n/x", false},
        {"", false},
    };
    buildMenu();
    start();
    // The list of opened addresses keeps growing over the cases, so this running total tells
    // whether the current one added an entry.
    int opened = 0;
    for (const auto& [link, opens] : cases) {
        SCOPED_TRACE(link);
        int before = clicks();
        // Emptied for each link, so that a refusal found below belongs to this link and not to an
        // earlier one.
        log.clear();
        menu->openLink(link);
        // The click sounds for a refused link as well.
        EXPECT_EQ(clicks(), before + 1);
        if (opens) {
            ++opened;
            ASSERT_EQ(app.openedUrls().size(), static_cast<std::size_t>(opened));
            EXPECT_EQ(app.openedUrls().back(), link);
        } else {
            EXPECT_EQ(app.openedUrls().size(), static_cast<std::size_t>(opened));
            EXPECT_TRUE(log.containsError("refused to open"));
        }
    }
}

TEST_F(MainMenuTest, PlayLoadsTheNextScreenAndExitQuits) {
    // The target screen needs no content here: its builder adds no roots and reports success.
    rt->screens().registerScreen("LevelSelection",
                                 [](engine::World&, std::vector<engine::Object*>&, std::string&) { return true; });
    buildMenu();
    start();
    frames(1);
    menu->DialogueOpen(menu->Shop.get());
    EXPECT_TRUE(shown(menu->Shop.get()));
    menu->Exit();
    // The quit is recorded as a request and the test goes on running, which is why play can still
    // be pressed next.
    EXPECT_TRUE(app.quitRequested());
    menu->PlayBtn();
    // The loading screen appears within the call itself, while the change of screen takes effect
    // in the next frame.
    EXPECT_TRUE(shown(menu->LoadingScreen.get()));
    frames(1);
    EXPECT_EQ(rt->screens().activeSceneName(), "LevelSelection");
    EXPECT_EQ(clicks(), 1 + 3) << "the first quality choice, the dialog, exit and play";
}

TEST_F(MainMenuTest, MenuRowsMustHaveThreeHighlights) {
    buildMenu();
    menu->Glow.pop_back();
    DataProblems problems;
    // Checks the data through the class description alone, without starting the menu. The other
    // row keeps its three entries, so exactly one problem is expected.
    classInfo<MainMenu>().validate(*menu, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "Glow");
}

// The menu screen as a loader builds it: a sound manager comes with every visit.
class MenuVisitsTest : public FrontendTest {};

TEST_F(MenuVisitsTest, ASecondVisitKeepsTheFirstSoundManagerAndItsMenuMusic) {
    // Both visits run this same builder, so the second visit creates a second sound manager next
    // to the surviving one.
    auto build = [](engine::World& w, std::vector<engine::Object*>& roots, std::string&) {
        auto* sound = w.buildObject("Sound", nullptr);
        auto* source = static_cast<AudioSource*>(sound->attach(std::make_unique<AudioSource>()));
        source->playOnEnable = false;
        auto* sm = static_cast<SoundManager*>(sound->attach(std::make_unique<SoundManager>()));
        sm->buttonMainSound = clickClip;
        sm->soundSource = source;
        // The two music objects are children of the manager's object, so they stay with it across
        // a screen change and are not listed among the roots.
        auto* menuMusic = w.buildObject("MenuMusic", sound);
        auto* menuSrc = static_cast<AudioSource*>(menuMusic->attach(std::make_unique<AudioSource>()));
        menuSrc->clip = "menu_music";
        menuSrc->loop = true;
        auto* gameMusic = w.buildObject("GameMusic", sound);
        // Which music plays follows from which of the two objects is active; menu music is the one
        // that starts.
        w.setBuiltActive(*gameMusic, false);
        auto* gameSrc = static_cast<AudioSource*>(gameMusic->attach(std::make_unique<AudioSource>()));
        gameSrc->clip = "game_music";
        gameSrc->loop = true;
        sm->mainMenuSound = menuMusic;
        sm->gamePlaySound = gameMusic;
        auto* canvas = w.buildObject("Canvas", nullptr);
        canvas->attach(std::make_unique<MainMenu>());
        roots = {sound, canvas};
        return true;
    };
    rt->screens().registerScreen("MainMenu", build);
    rt->screens().registerScreen("Gameplay",
                                 [](engine::World&, std::vector<engine::Object*>&, std::string&) { return true; });
    ASSERT_TRUE(rt->launch("MainMenu"));
    frames(2);
    // A Ref can be tested after the screen change to see whether the object still exists, which a
    // raw pointer could not tell.
    Ref<SoundManager> first = SoundManager::instance;
    ASSERT_TRUE(first);
    // Switches away from menu music before leaving. Without this, the menu music heard at the end
    // could simply be left over from the first visit.
    first->playGamePlaySound();
    EXPECT_EQ(audio.currentMusic(), "game_music");

    rt->screens().loadScene("Gameplay");
    frames(2);
    EXPECT_TRUE(first) << "the sound manager survives the screen change";
    rt->screens().loadScene("MainMenu");
    frames(3);

    EXPECT_EQ(SoundManager::instance.get(), first.get());
    EXPECT_EQ(world().findObjectsOfType<SoundManager>().size(), 1u) << "the second one destroyed itself";
    EXPECT_EQ(audio.currentMusic(), "menu_music") << "the menu start switches back to menu music";
    // Read through the first manager, to show that its own music objects were switched and not
    // those of the duplicate.
    EXPECT_TRUE(first->mainMenuSound->activeSelf());
    EXPECT_FALSE(first->gamePlaySound->activeSelf());
}

}  // namespace
