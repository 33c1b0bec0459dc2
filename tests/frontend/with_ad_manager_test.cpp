// The front-end screens over the real ad manager, with only the ad networks simulated.
#include "core/Keys.h"
#include "core/SaveData.h"
#include "frontend/LevelSelection.h"
#include "frontend/LoadScene.h"
#include "frontend/MainMenu.h"
#include "tests/ads/ads_fixture.h"

namespace {

using services_impl::AdFill;
using services_impl::ShowOutcome;

// Adds nothing to the ads fixture; it gives these tests a suite name of their own.
class FrontendWithAdsTest : public AdsTest {};

TEST_F(FrontendWithAdsTest, MenuVideosPayTwoHundredCoinsEachOnlyWhenWatchedToTheEnd) {
    manager();
    auto* menu = add<MainMenu>(object("Canvas"));
    start();
    settle();
    menu->WatchVideo();
    // Each video has to run to its end and pay before the next is asked for.
    settle();
    menu->WatchVideo();
    settle();
    EXPECT_EQ(SaveData::instance->Coins(), 400);
    // Applies to the next video, which is left early, so the total stays at two payments of 200.
    sim.setNextOutcome(ShowOutcome::Skip);
    menu->WatchVideo();
    settle();
    EXPECT_EQ(SaveData::instance->Coins(), 400);
}

TEST_F(FrontendWithAdsTest, ALevelButtonStartsItsLevelWhetherOrNotAnInterstitialIsShown) {
    for (AdFill fill : {AdFill::Fill, AdFill::Empty}) {
        SCOPED_TRACE(static_cast<int>(fill));
        // Gives each fill a fresh world. The first TearDown ends the set-up made by the test
        // framework, and the last SetUp is ended by the framework, so the calls stay paired.
        TearDown();
        SetUp();
        // Both networks get the same fill; otherwise the second could supply an ad in the empty
        // case.
        sim.primary().setFill(fill);
        sim.secondary().setFill(fill);
        manager();
        auto* canvas = object("Canvas");
        auto* ls = add<LevelSelection>(canvas);
        auto* list = object("Levels", canvas);
        auto* grid = object("Grid", list);
        for (int i = 1; i <= 3; ++i) {
            // The buttons need decimal names, because the level is read from the name.
            auto* b = object(std::to_string(i), grid);
            add<Button>(b);
            object("Open", b);
            object("Badge", b);
        }
        ls->LevelsPanel = grid;
        ls->LevelSelectionOld = list;
        ls->LoadingScreen = object("Loading", canvas, false);
        start();
        settle();
        ls->LoadAd();  // as the screen's data does on its way in
        settle();
        ls->playMode(1);
        // Taken after the mode is open, so the difference below counts just what the click brings.
        int shownBefore = sim.primary().showCount();
        ls->LevelButtons[0]->click();
        settle();
        EXPECT_EQ(sim.primary().showCount() - shownBefore, fill == AdFill::Fill ? 1 : 0);
        // Button "1" starts level index 0.
        EXPECT_EQ(SaveData::instance->CurrentLevel, 0);
        EXPECT_EQ(LoadScene::SceneName, "Gameplay");
        EXPECT_TRUE(ls->LoadingScreen->activeSelf());
    }
}

}  // namespace
