/*
 * Checks which level buttons are open, how they are ordered and what a press starts. At start
 * LevelSelection takes the active buttons of its two grids, sorts them by the number in their name
 * and gives each its position as the level index. playMode() stores the mode and shows the
 * matching list; a press then writes the index to the field of that mode and loads the scene once
 * the interstitial moment has passed. Buttons and saved progress must therefore be in place before
 * start().
 */
#include <string>
#include <vector>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "frontend/LevelSelection.h"
#include "frontend/LoadScene.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

// buildScreen() comes before the button helpers, which hang their buttons on the grids it creates,
// and has to be repeated after freshCase().
class LevelSelectionTest : public FrontendTest {
protected:
    LevelSelection* ls = nullptr;
    engine::Object* modes = nullptr;
    engine::Object* listOld = nullptr;
    engine::Object* listChase = nullptr;
    engine::Object* panelOld = nullptr;
    engine::Object* panelChase = nullptr;

    // The screen with both lists shown (as authored) and no buttons yet.
    void buildScreen() {
        addSound();
        auto* canvas = object("Canvas");
        ls = add<LevelSelection>(canvas);
        // The overlay is built shown, so a check that it is hidden relies on LevelSelection having
        // hidden it.
        ls->LoadingScreen = object("Loading", canvas);
        modes = object("Modes", canvas);
        listOld = object("Levels", canvas);
        listChase = object("Chase", canvas);
        // Each grid sits below its list, so hiding a list hides its buttons without clearing their
        // own active flags, by which start() picks them.
        panelOld = object("Grid", listOld);
        panelChase = object("Grid", listChase);
        ls->ModeSelection = modes;
        ls->LevelSelectionOld = listOld;
        ls->LevelSelectionChase = listChase;
        ls->LevelsPanel = panelOld;
        ls->LevelsPanelChase = panelChase;
    }
    // A level button with its open look (child 0, hidden) and lock badge (child 1, shown).
    Button* levelButton(const std::string& name, engine::Object* panel, bool active = true) {
        Button* b = button(name, panel, active);
        auto* o = static_cast<engine::Object*>(&b->gameObject());
        // Creation order decides the child index that openLook() and badge() read, so these two
        // lines cannot be swapped.
        object("Open", o, false);
        object("Badge", o, true);
        return b;
    }
    // Names count from 1 and positions from 0: button "1" is level index 0.
    void levelButtons(int n, engine::Object* panel) {
        for (int i = 1; i <= n; ++i) levelButton(std::to_string(i), panel);
    }
    static bool badge(const Ref<Button>& b) { return b->gameObject().child(1)->activeSelf(); }
    static bool openLook(const Ref<Button>& b) { return b->gameObject().child(0)->activeSelf(); }
};

TEST_F(LevelSelectionTest, ButtonsOpenBySavedProgressAndThePlayableCount) {
    struct Case {
        const char* name;
        bool chase;
        bool locked;
        int saved;
        int buttons;
        int open;  // buttons 0..open-1 interactable
    };
    // Locked rows open as many buttons as the saved level, up to ten: level 3 opens 3, and level
    // 15 over 12 buttons opens 10. The unlocked row ignores the saved level, so level 1 still
    // opens 10 of its 12.
    const std::vector<Case> cases{
        {"locked, level 3", false, true, 3, 10, 3},
        {"locked, level 15 over 12 buttons", false, true, 15, 12, 10},
        {"unlocked, 12 buttons", false, false, 1, 12, 10},
        {"chase locked, level 2", true, true, 2, 10, 2},
        {"new player", false, true, 1, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        if (c.chase)
            SaveData::instance->setLevelChase(c.saved);
        else
            SaveData::instance->setLevel(c.saved);
        // The progress is saved first because the buttons are opened from it when the screen
        // starts.
        buildScreen();
        ls->Locked = c.locked;
        levelButtons(c.buttons, c.chase ? panelChase : panelOld);
        start();
        frames(1);
        auto& list = c.chase ? ls->LevelButtonsChase : ls->LevelButtons;
        ASSERT_EQ(static_cast<int>(list.size()), c.buttons);
        for (int i = 0; i < c.buttons; ++i) {
            SCOPED_TRACE(i);
            bool open = i < c.open;
            EXPECT_EQ(list[static_cast<std::size_t>(i)]->interactable, open);
            // An open button looks different in the two settings. With Locked set its badge is
            // hidden and the open look stays hidden; without it the open look is shown and the
            // badge stays as built.
            if (c.locked) {
                EXPECT_EQ(badge(list[static_cast<std::size_t>(i)]), !open);
                EXPECT_FALSE(openLook(list[static_cast<std::size_t>(i)]));
            } else {
                EXPECT_TRUE(badge(list[static_cast<std::size_t>(i)])) << "no badge is touched";
                EXPECT_EQ(openLook(list[static_cast<std::size_t>(i)]), open);
            }
        }
        // Both lists were built shown, so these checks prove that starting the screen puts the
        // mode choice first.
        EXPECT_TRUE(modes->activeSelf());
        EXPECT_FALSE(listOld->activeSelf());
        EXPECT_FALSE(listChase->activeSelf());
    }
}

TEST_F(LevelSelectionTest, ButtonsAreOrderedByTheNumberInTheirNameAndPassTheirPosition) {
    buildScreen();
    // Added out of order, and with a "10" that a text sort would place before "2".
    for (const char* n : {"10", "2", "1"}) levelButton(n, panelOld);
    levelButton("3", panelOld, false);  // inactive at start: not a level button
    start();
    frames(1);
    ASSERT_EQ(ls->LevelButtons.size(), 3u);
    std::vector<std::string> names;
    for (auto& b : ls->LevelButtons) names.push_back(b->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "10"}));
    ls->playMode(1);
    // The -1 keeps a leftover 0 from satisfying the first check.
    ls->L = -1;
    for (int i = 0; i < 3; ++i) {
        // There is no ad facade in this test, so the click passes on its position without starting
        // a level.
        ls->LevelButtons[static_cast<std::size_t>(i)]->click();
        EXPECT_EQ(ls->L, i);
    }
    // Looked up by path because it is not in LevelButtons. Having no listener shows that start()
    // left it unwired.
    auto* late = world().find("Canvas/Levels/Grid/3")->getComponent<Button>();
    EXPECT_EQ(late->listenerCount(), 0u);
}

TEST_F(LevelSelectionTest, ALevelButtonStartsThatLevelOfTheChosenModeAfterTheInterstitial) {
    TestAds* ads = addAds();
    buildScreen();
    levelButtons(5, panelOld);
    levelButtons(5, panelChase);
    ls->Locked = false;
    start();
    frames(1);
    frames(1);
    ls->playMode(2);
    EXPECT_EQ(prefs.getInt(Keys::Mode, 0), 2);
    EXPECT_EQ(prefs.getInt(Keys::playMode, 0), 2);
    EXPECT_TRUE(listChase->activeSelf());
    EXPECT_FALSE(modes->activeSelf());
    // Position 3 is the button named "4", and 3 is the index stored below.
    ls->LevelButtonsChase[3]->click();
    // Nothing has happened after 0.2 seconds and everything has after 0.4, so the wait may end
    // anywhere between the two.
    seconds(0.2f);
    EXPECT_FALSE(shown(ls->LoadingScreen.get())) << "the continuation waits for the interstitial moment";
    seconds(0.2f);
    EXPECT_EQ(ads->count("ShowInterstitialAd_MainMenu"), 1);
    EXPECT_EQ(SaveData::instance->CurrentLevelParkour, 3);
    // Mode 2 writes the parkour index alone; 1 is the value CurrentLevel starts with.
    EXPECT_EQ(SaveData::instance->CurrentLevel, 1);
    EXPECT_TRUE(shown(ls->LoadingScreen.get()));
    EXPECT_EQ(LoadScene::SceneName, "Gameplay");
}

TEST_F(LevelSelectionTest, ModeOneStoresTheNumberedLevel) {
    addAds();
    buildScreen();
    levelButtons(3, panelOld);
    ls->Locked = false;
    start();
    frames(1);
    ls->playMode(1);
    EXPECT_TRUE(listOld->activeSelf());
    ls->LevelButtons[2]->click();
    // Half a second outlasts the wait before the continuation, which the mode 2 test places
    // between 0.2 and 0.4 seconds.
    seconds(0.5f);
    EXPECT_EQ(SaveData::instance->CurrentLevel, 2);
    EXPECT_EQ(SaveData::instance->CurrentLevelParkour, 1);
}

TEST_F(LevelSelectionTest, WithoutAFacadeOrAModeALevelButtonStartsNothing) {
    // Each pass removes one of the two things a level start needs: first the facade with a mode
    // chosen, then the mode with a facade present.
    for (bool withAds : {false, true}) {
        SCOPED_TRACE(withAds);
        freshCase();
        if (withAds) addAds();
        buildScreen();
        levelButtons(3, panelOld);
        ls->Locked = false;
        start();
        frames(1);
        if (withAds)
            listOld->setActive(true);  // a list shown without a mode button: "Mode" stays 0
        else
            ls->playMode(1);
        // Counted after playMode(), which plays a click of its own.
        int clicksBefore = clicks();
        ls->LevelButtons[1]->click();
        seconds(1);
        EXPECT_EQ(ls->L, 1);
        EXPECT_EQ(SaveData::instance->CurrentLevel, 1);
        EXPECT_FALSE(shown(ls->LoadingScreen.get()));
        EXPECT_EQ(LoadScene::SceneName, "");
        EXPECT_EQ(clicks(), clicksBefore);
    }
}

TEST_F(LevelSelectionTest, ModeChoicesAndBack) {
    buildScreen();
    ls->NextScene = Scenes::Gameplay;
    ls->PreviousScene = Scenes::PlayerSelection;
    start();

    frames(1);

    // A mode number without a list or scene of its own is stored under playMode, but Mode stays
    // unset and the screen does not change.
    ls->playMode(7);
    EXPECT_EQ(prefs.getInt(Keys::playMode, 0), 7);
    EXPECT_FALSE(prefs.hasKey(Keys::Mode));
    EXPECT_TRUE(modes->activeSelf());
    EXPECT_FALSE(listOld->activeSelf());
    EXPECT_FALSE(listChase->activeSelf());
    EXPECT_FALSE(shown(ls->LoadingScreen.get()));
    EXPECT_EQ(clicks(), 1);

    // Mode 3 has no level list, so it goes straight to NextScene, with no level button and no ad
    // facade involved.
    ls->playMode(3);
    EXPECT_EQ(prefs.getInt(Keys::Mode, 0), 3);
    EXPECT_EQ(SaveData::instance->ModeID(), 3);
    EXPECT_TRUE(shown(ls->LoadingScreen.get()));
    EXPECT_EQ(LoadScene::SceneName, "Gameplay");
    EXPECT_EQ(SaveData::instance->CurrentLevel, 1) << "mode 3 leaves both level indices alone";

    ls->BackBtn();
    EXPECT_EQ(LoadScene::SceneName, "PlayerSelection");
    // One click each for mode 7, mode 3 and the back button.
    EXPECT_EQ(clicks(), 3);
}

TEST_F(LevelSelectionTest, AButtonNotNamedByANumberIsBadDataAndLeftOut) {
    buildScreen();
    levelButtons(2, panelOld);
    levelButton("Back", panelOld);
    auto* shortOne = button("3", panelOld);  // no lock badge

    DataProblems problems;
    // Validation runs on the built scene before start() and reports both bad buttons: one for its
    // name, the other for its missing children.
    classInfo<LevelSelection>().validate(*ls, problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].field, "LevelsPanel");
    EXPECT_NE(problems[0].expected.find("Canvas/Levels/Grid/Back"), std::string::npos) << problems[0].expected;
    EXPECT_NE(problems[1].expected.find("two children"), std::string::npos) << problems[1].expected;

    // Switched off, the button without children is passed over as inactive, which leaves "Back" as
    // the one bad button start() has to drop.
    world().setBuiltActive(static_cast<engine::Object&>(shortOne->gameObject()), false);
    start();
    frames(1);
    frames(1);
    EXPECT_TRUE(log.containsError("Canvas/Levels/Grid/Back"));
    ASSERT_EQ(ls->LevelButtons.size(), 2u);
    EXPECT_EQ(ls->LevelButtons[1]->gameObject().name(), "2");
}

TEST_F(LevelSelectionTest, LevelNumbersAreDecimalIntegers) {
    // The whole string has to be a number: a sign needs digits after it, and a leading space or
    // trailing letter gives no value. "010" is ten and not octal eight, and 99999999999 does not
    // fit a 32-bit int.
    const std::vector<std::pair<std::string, std::optional<int>>> cases{{"1", 1},
                                                                        {"010", 10},
                                                                        {"-2", -2},
                                                                        {"+4", 4},
                                                                        {"", std::nullopt},
                                                                        {"1a", std::nullopt},
                                                                        {" 1", std::nullopt},
                                                                        {"Level1", std::nullopt},
                                                                        {"99999999999", std::nullopt},
                                                                        {"+", std::nullopt}};
    for (const auto& [name, number] : cases) EXPECT_EQ(LevelSelection::levelNumber(name), number) << name;
}

}  // namespace
