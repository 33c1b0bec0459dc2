/*
 * Tests the garage, where a player browses vehicles, buys them with coins, gems or a video, and
 * leaves for another screen. Each test describes its vehicles as short rows, and buildGarage()
 * turns every row into an entry in Players, Lock, models and badges, so one index names the same
 * vehicle in all four. Ownership is stored under the vehicle's id, whereas selection and the saved
 * choice use the index. Balances and ownership flags that a test needs at the outset are set
 * before start(), and later steps go through the same calls the buttons would use.
 */
#include <string>
#include <vector>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "frontend/LoadScene.h"
#include "frontend/PlayerSelection.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

struct Vehicle {
    // Part of the key that stores ownership. The rows use ids from 10 up, so an id cannot be
    // mistaken for an index.
    int id;
    // With all three left false the vehicle has no way to be bought.
    bool coins = false, gems = false, video = false;
    int price = 0;
    int speed = 50;
};

class PlayerSelectionTest : public FrontendTest {
protected:
    PlayerSelection* garage = nullptr;
    // Filled by buildGarage() without being emptied, so a test that builds one garage per case
    // clears both first.
    std::vector<engine::Object*> models, badges;

    void buildGarage(const std::vector<Vehicle>& vehicles, bool ifCustomization = true) {
        addSound();
        auto* root = object("Garage");
        garage = add<PlayerSelection>(root);
        garage->ifCustomization = ifCustomization;
        // Built hidden, so a test can see that the start shows it.
        garage->Garage = object("Set", root, false);
        auto* canvas = object("Canvas");
        Selection_Elements& ui = garage->Selection_UI;
        ui.LoadingScreen = object("Loading", canvas, false);
        for (auto* bar : {&ui.Speed_Bar, &ui.Handling_Bar, &ui.Acceleration_Bar}) {
            Image* img = add<Image>(object("Bar", canvas));
            // A known starting point for the easing: the fills expected in the stat bar test are
            // worked out from zero.
            img->fillAmount = 0;
            *bar = img;
        }
        ui.PlayBtn = button("Play", canvas);
        ui.BuyButton = button("Buy", canvas);
        ui.buywithGems = button("BuyGems", canvas);
        ui.buywithWatchVideo = button("Video", canvas);
        ui.playerPrice = add<Text>(object("Price", canvas));
        ui.priceObject = object("PriceTag", canvas);
        ui.customizedButton = object("Customise", canvas);
        for (const Vehicle& v : vehicles) {
            PlayerAttributes a;
            a.playerID = v.id;
            models.push_back(object("Car" + std::to_string(v.id), root));
            a.PlayerObject = models.back();
            a.Speed = v.speed;
            // This value drives the handling bar: 40 means a target fill of 0.4.
            a.Health = 40;
            a.Acceleration = 100;
            a.UnlockThroughCoins = v.coins;
            a.UnlockThroughGems = v.gems;
            a.UnlockThroughWatchVideo = v.video;
            // The one price serves both currencies; the flags above decide whether it is taken
            // from coins or from gems.
            a.CoinsPrice = v.price;
            garage->Players.push_back(a);
            badges.push_back(object("Lock" + std::to_string(v.id), canvas));
            // Added in step with Players, since the garage expects one badge for each vehicle at
            // the same index.
            garage->Lock.emplace_back(badges.back());
        }
    }
    const Selection_Elements& ui() const { return garage->Selection_UI; }
    // Which of the three shop buttons are shown: coins, gems, video.
    std::vector<bool> shopButtons() const {
        return {shown(&ui().BuyButton->gameObject()), shown(&ui().buywithGems->gameObject()),
                shown(&ui().buywithWatchVideo->gameObject())};
    }
    bool playShown() const { return shown(&ui().PlayBtn->gameObject()); }
};

// Index 0 is id 10 with no way to buy it, index 1 is id 11 for 500 coins, and index 2 is id 12 for
// 30 gems.
const std::vector<Vehicle> kThree{{10}, {11, true, false, false, 500}, {12, false, true, false, 30}};

TEST_F(PlayerSelectionTest, OwnershipIsStoredByIdAndTheFirstVehicleIsFree) {
    struct Case {
        const char* name;
        std::vector<std::string> purchasedKeys;
        std::vector<bool> locked;  // by index
    };
    // The third row stores flags under the indices 1 and 2 instead of the ids 11 and 12, and both
    // vehicles must stay locked.
    const std::vector<Case> cases{
        {"new player", {}, {false, true, true}},
        {"vehicle 11 owned", {"UnlockedPlayer11"}, {false, false, true}},
        {"keys by index own nothing", {"UnlockedPlayer1", "UnlockedPlayer2"}, {false, true, true}},
        {"vehicle 12 owned", {"UnlockedPlayer12"}, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        models.clear();
        badges.clear();
        for (auto& k : c.purchasedKeys) prefs.setString(k, "Purchased");
        buildGarage(kThree);
        world().setBuiltActive(*badges[0], false);
        start();
        frames(1);
        EXPECT_TRUE(shown(garage->Garage.get()));
        EXPECT_FALSE(shown(badges[0])) << "the free vehicle's badge is never touched";
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            garage->PlayerSelect(i);
            bool locked = c.locked[static_cast<std::size_t>(i)];
            EXPECT_EQ(garage->Players[static_cast<std::size_t>(i)].Locked, locked);
            // The first badge was hidden by hand above and is left alone by the garage, so it says
            // nothing about ownership.
            if (i > 0) {
                EXPECT_EQ(shown(badges[static_cast<std::size_t>(i)]), locked);
            }
            // For a locked vehicle the price takes the place of the play and customise buttons;
            // for an owned one it is the other way round.
            EXPECT_EQ(playShown(), !locked);
            EXPECT_EQ(shown(ui().priceObject.get()), locked);
            EXPECT_EQ(shown(ui().customizedButton.get()), !locked);
            for (int m = 0; m < 3; ++m) EXPECT_EQ(shown(models[static_cast<std::size_t>(m)]), m == i);
        }
    }
    // The garage of the last case is still in use, and vehicle 11 is locked there. A flag that
    // differs in one letter's case leaves it locked.
    prefs.setString("UnlockedPlayer11", "purchased");
    garage->PlayerSelect(1);
    EXPECT_TRUE(garage->Players[1].Locked) << "the flag is compared exactly";
}

TEST_F(PlayerSelectionTest, APurchaseNeedsTheWholePriceAndTakesItFromTheRightBalance) {
    struct Case {
        const char* name;
        int index;
        int coins, gems;
        bool bought;
        int coinsAfter, gemsAfter;
    };
    // Index 1 costs 500 coins and index 2 costs 30 gems. A price equal to the balance is
    // affordable and leaves zero. In the refused rows a large balance in the other currency does
    // not help: 900 gems do not make up for one missing coin.
    const std::vector<Case> cases{
        {"coins, exact balance", 1, 500, 7, true, 0, 7},
        {"coins, one short", 1, 499, 900, false, 499, 900},
        {"gems, exact balance", 2, 40, 30, true, 40, 0},
        {"gems, one short", 2, 1000, 29, false, 1000, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        models.clear();
        badges.clear();
        SaveData::instance->setCoins(c.coins);
        SaveData::instance->setGems(c.gems);
        buildGarage(kThree);
        start();
        frames(1);
        garage->PlayerSelect(c.index);
        // Taken after the selection, which clicks too, so the difference below belongs to the
        // purchase alone.
        int clicksBefore = clicks();
        garage->buyPlayer();
        EXPECT_EQ(SaveData::instance->Coins(), c.coinsAfter);
        EXPECT_EQ(SaveData::instance->Gems(), c.gemsAfter);
        std::string key = Keys::UnlockedPlayer(c.index == 1 ? 11 : 12);
        // A key that was not written reads as an empty string, which is what a refusal must leave
        // behind.
        EXPECT_EQ(prefs.getString(key), c.bought ? "Purchased" : "");
        EXPECT_EQ(playShown(), c.bought);
        EXPECT_EQ(clicks(), clicksBefore + (c.bought ? 1 : 0)) << "a refusal is silent";
        if (c.bought) {
            // The shop buttons and the badge disappear with the purchase itself, without selecting
            // the vehicle again.
            EXPECT_EQ(shopButtons(), (std::vector<bool>{false, false, false}));
            EXPECT_FALSE(shown(badges[static_cast<std::size_t>(c.index)]));
        }
    }
}

TEST_F(PlayerSelectionTest, CoinsWinOverGemsAndGemsOverTheVideoOffer) {
    struct Case {
        Vehicle v;
        std::vector<bool> buttons;
    };
    // Coins come first wherever they are offered, then gems, then the video. Vehicle 21 offers all
    // three and shows the coin button alone.
    const std::vector<Case> cases{
        {{20, true, false, true, 100}, {true, false, false}},    {{21, true, true, true, 100}, {true, false, false}},
        {{22, false, true, true, 100}, {false, true, false}},    {{23, false, false, true, 100}, {false, false, true}},
        {{24, false, false, false, 100}, {false, false, false}},
    };
    // The first vehicle is free whatever its flags say, so a plain one takes index 0 and cases[i]
    // sits at index i + 1.
    std::vector<Vehicle> all{{10}};
    for (auto& c : cases) all.push_back(c.v);
    buildGarage(all);
    start();
    frames(1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].v.id);
        garage->PlayerSelect(static_cast<int>(i) + 1);
        EXPECT_EQ(shopButtons(), cases[i].buttons);
        // The price is written even for vehicle 24, which shows no shop button.
        EXPECT_EQ(ui().playerPrice->text, "100");
    }
    SaveData::instance->setCoins(50);
    garage->PlayerSelect(5);
    garage->buyPlayer();
    EXPECT_TRUE(garage->Players[5].Locked) << "a vehicle with no way to buy it cannot be bought";
    garage->PlayerSelect(4);
    // Index 4 is vehicle 23. This call unlocks the selected vehicle at once and needs no ad
    // facade; WatchVideoUnlock(), used in the next test, waits for the reward.
    garage->buyWithWatchVideo();
    EXPECT_EQ(prefs.getString("UnlockedPlayer23"), "Purchased");
    EXPECT_TRUE(playShown());
}

TEST_F(PlayerSelectionTest, TheVideoOfferUnlocksTheVehicleOnShowWhenTheRewardComes) {
    TestAds* ads = addAds();
    buildGarage({{10}, {11, false, false, true, 0}, {12, false, false, true, 0}});
    start();
    frames(1);
    garage->PlayerSelect(1);
    garage->WatchVideoUnlock();
    // The selection moves on while the video for vehicle 11 is still pending. The reward must go
    // to the vehicle that was selected when the video was requested, not to the one selected when
    // it ends.
    garage->PlayerSelect(2);
    EXPECT_EQ(prefs.getString("UnlockedPlayer11"), "");
    ASSERT_TRUE(ads->grant()) << "no rewarded request is pending";
    EXPECT_EQ(prefs.getString("UnlockedPlayer11"), "Purchased");
    EXPECT_EQ(prefs.getString("UnlockedPlayer12"), "");
    // Now asks for vehicle 12, which is still selected; a skipped video leaves it locked.
    garage->WatchVideoUnlock();
    ads->skip();
    EXPECT_EQ(prefs.getString("UnlockedPlayer12"), "");
}

TEST_F(PlayerSelectionTest, ArrowsAndVehicleButtonsWrapAroundTheList) {
    buildGarage(kThree);
    start();
    frames(1);
    struct Step {
        const char* op;
        int arg;
        int current;
    };
    // Every step starts from where the one before it ended, so their order matters. The garage
    // begins at 0, going back from there lands on 2, and going forward from 2 returns to 0. Given
    // directly, the indices 5 and -1 both lead to 2.
    const std::vector<Step> steps{{"Previous", 0, 2},     {"Next", 0, 0},          {"Next", 0, 1},
                                  {"PlayerSelect", 5, 2}, {"PlayerSelect", -1, 2}, {"Next", 0, 0},
                                  {"PlayerSelect", 1, 1}};
    for (const Step& s : steps) {
        std::string op = s.op;
        if (op == "Next") garage->Next();
        if (op == "Previous") garage->Previous();
        if (op == "PlayerSelect") garage->PlayerSelect(s.arg);
        EXPECT_EQ(garage->current, s.current) << op << " " << s.arg;
        EXPECT_TRUE(shown(models[static_cast<std::size_t>(s.current)]));
    }
    // Each of the seven steps clicks once, including those whose index lies outside the list.
    EXPECT_EQ(clicks(), static_cast<int>(steps.size()));
}

TEST_F(PlayerSelectionTest, PlayStoresTheIndexAndLoadsTheNextScreenAfterTheInterstitial) {
    rt->screens().registerScreen("LevelSelection",
                                 [](engine::World&, std::vector<engine::Object*>&, std::string&) { return true; });
    TestAds* ads = addAds();
    // Vehicle 12 has to be owned, as the play button is meant for an unlocked vehicle.
    prefs.setString("UnlockedPlayer12", "Purchased");
    buildGarage(kThree);
    garage->NextScene = Scenes::LevelSelection;
    start();
    frames(1);
    garage->PlayerSelect(2);
    garage->PlayLevel();
    seconds(0.2f);
    // The choice is stored after a short delay: nothing is there at 0.2 seconds, and by 0.35
    // seconds the interstitial has been requested and the index saved.
    EXPECT_FALSE(prefs.hasKey(Keys::selectedPlayer));
    seconds(0.15f);
    EXPECT_EQ(ads->count("ShowInterstitialAd_MainMenu"), 1);
    // The saved value is the index 2, not the id 12.
    EXPECT_EQ(prefs.getInt(Keys::selectedPlayer, -1), 2);
    EXPECT_EQ(LoadScene::SceneName, "LevelSelection");
    // The target has been named by now; these frames let the change of screen complete.
    frames(10);
    EXPECT_EQ(rt->screens().activeSceneName(), "LevelSelection");
}

TEST_F(PlayerSelectionTest, WithoutAFacadePlayDoesNothingAndBackLeavesAtOnce) {
    rt->screens().registerScreen("MainMenu",
                                 [](engine::World&, std::vector<engine::Object*>&, std::string&) { return true; });
    buildGarage(kThree);
    garage->PreviousScene = Scenes::MainMenu;
    start();
    frames(1);
    garage->PlayLevel();
    // Well beyond the delay of the previous test, so a late reaction to PlayLevel() would have
    // shown by now.
    seconds(1);
    EXPECT_FALSE(prefs.hasKey(Keys::selectedPlayer));
    EXPECT_FALSE(shown(ui().LoadingScreen.get()));
    garage->BackBtn();
    // Leaving by the back button does not wait for an ad, so the loading screen is up as soon as
    // the call returns.
    EXPECT_TRUE(shown(ui().LoadingScreen.get()));
    frames(1);
    EXPECT_EQ(rt->screens().activeSceneName(), "MainMenu");
}

TEST_F(PlayerSelectionTest, StatBarsCloseThirtyPercentOfTheGapPerFrame) {
    buildGarage({{10, false, false, false, 0, 80}});
    start();
    frames(1);
    // Speed 80 means a target of 0.8, and 30 percent of the gap from 0 is 0.24. Handling moves
    // towards 0.4 and reaches 0.12.
    EXPECT_NEAR(ui().Speed_Bar->fillAmount, 0.24f, 1e-6f);
    EXPECT_NEAR(ui().Handling_Bar->fillAmount, 0.12f, 1e-6f);
    frames(1);
    // The remaining gap is 0.8 - 0.24 = 0.56; 30 percent of it is 0.168, which brings the bar to
    // 0.408.
    EXPECT_NEAR(ui().Speed_Bar->fillAmount, 0.408f, 1e-6f);
    rt->clock().setTimeScale(0);
    frames(3);
    EXPECT_NEAR(ui().Speed_Bar->fillAmount, 0.408f, 1e-6f) << "a stopped clock stops the easing";
}

TEST_F(PlayerSelectionTest, WithoutCustomisationTheCustomiseButtonIsLeftAlone) {
    buildGarage(kThree, false);
    // Hidden before the start although the first vehicle is owned. With customisation on, the
    // start would show the button.
    world().setBuiltActive(static_cast<engine::Object&>(*ui().customizedButton), false);
    start();
    frames(1);
    EXPECT_FALSE(shown(ui().customizedButton.get()));
    garage->PlayerSelect(1);
    // Shown by hand while the locked vehicle 11 is selected. The two selections that follow pass
    // through an owned and a locked vehicle, and neither may change the button.
    world().find("Canvas/Customise")->setActive(true);
    garage->PlayerSelect(0);
    garage->PlayerSelect(1);
    EXPECT_TRUE(shown(ui().customizedButton.get()));
}

TEST_F(PlayerSelectionTest, GarageDataNeedsABadgePerVehicleAndAStartWithinTheList) {
    buildGarage(kThree);
    garage->Lock.pop_back();
    // The list has three vehicles, so 2 is the last valid index and 3 is one past it.
    garage->current = 3;
    DataProblems problems;
    classInfo<PlayerSelection>().validate(*garage, problems);
    ASSERT_EQ(problems.size(), 2u);
    // The problems are expected in this order, the starting index before the badge list.
    EXPECT_EQ(problems[0].field, "current");
    EXPECT_EQ(problems[1].field, "Lock");
}

}  // namespace
