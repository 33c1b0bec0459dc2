// Level set-up, the countdown and the fuel of the gameplay screen.
#include "tests/gameplay/gameplay_screen.h"

namespace {

// Adds nothing to the fixture and only gives these tests their own suite name. Each test varies
// `setup` first and then calls launch(), because the screen is built from `setup` at that moment;
// a later change has no effect until the next load.
class GameControllerTest : public GameplayTest {};

// Index 1 is used for both vehicle and level, so the result cannot come from defaults of 0. Level1
// has its spawn point at x 20, z 5, turned 90 degrees, and the chosen car must stand exactly
// there.
TEST_F(GameControllerTest, ModeOneShowsTheChosenVehicleAtTheLevelStartAndKeepsOnlyThatLevel) {
    setup.vehicle = 1;
    setup.currentLevel = 1;
    launch();
    frames(1);
    EXPECT_EQ(gc().k, 1);
    EXPECT_EQ(find("Vehicles/Car0"), nullptr) << "the other vehicle is destroyed";
    ASSERT_TRUE(shown("Vehicles/Car1"));
    Vector3 p = vehicleObject().position();
    EXPECT_FLOAT_EQ(p.x, 20);
    EXPECT_FLOAT_EQ(p.z, 5);
    // The angle went through a quaternion and back, so it is compared with a tolerance rather than
    // exactly.
    EXPECT_NEAR(vehicleObject().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(find("Levels/Level0"), nullptr);
    EXPECT_TRUE(shown("Levels/Level1"));
    EXPECT_NE(find("Levels/Chase0"), nullptr) << "the other mode's levels are left alone";
    EXPECT_FALSE(shown("Canvas/RespawnBtn"));
    EXPECT_TRUE(shown("Environment"));
    EXPECT_TRUE(shown("Canvas/Objective"));
    EXPECT_EQ(text("Canvas/Objective/Text"), "Catch the thief");
    EXPECT_FALSE(shown("Canvas/Timer")) << "an untimed level hides the clock";
    EXPECT_EQ(ads()->count("LoadInterstitialAd"), 1);
    EXPECT_EQ(ads()->count("LoadInterstitialAd_MainMenu"), 1);
    // The start sequence fills the tank and starts the engine of vehicle 1.
    EXPECT_FLOAT_EQ(vehicle().fuel(), 100);
    EXPECT_TRUE(vehicle().engineRunning());
    // The fallback of -1 makes a key that was never written fail here instead of passing for a
    // stored value.
    EXPECT_FLOAT_EQ(prefs.getFloat(Keys::FuelRes, -1), 1.0f);
}

// Mode 2 takes its index from currentChase, not currentLevel. The chase levels spawn at x 30 and
// 40, so 40 proves that the second one was used.
TEST_F(GameControllerTest, ModeTwoPlaysTheChaseLevelAndOffersRespawn) {
    setup.mode = 2;
    setup.currentChase = 1;
    launch();
    frames(1);
    EXPECT_TRUE(shown("Canvas/RespawnBtn"));
    EXPECT_EQ(find("Levels/Chase0"), nullptr);
    EXPECT_TRUE(shown("Levels/Chase1"));
    EXPECT_FLOAT_EQ(vehicleObject().position().x, 40);
}

// Mode 3 has no level list and -1 stores no mode at all. Neither may destroy or show a vehicle or
// level, so everything stays as the screen was built. The index k also stays 0 although vehicle 1
// is stored, which is why the fuel is checked on Car0.
TEST_F(GameControllerTest, ModesWithoutLevelsChooseNothingButStillFillTheConfiguredVehicle) {
    for (int mode : {3, -1}) {
        SCOPED_TRACE(mode);
        // Empties the store between cases. Without it the -1 case would still find the mode 3
        // written by the case before, since launch() skips the key for negative modes.
        fresh();
        setup.mode = mode;
        setup.vehicle = 1;
        launch();
        frames(1);
        EXPECT_NE(find("Vehicles/Car0"), nullptr);
        EXPECT_NE(find("Vehicles/Car1"), nullptr);
        EXPECT_FALSE(shown("Vehicles/Car0"));
        EXPECT_FALSE(shown("Vehicles/Car1"));
        EXPECT_FALSE(shown("Levels/Level0"));
        EXPECT_NE(find("Levels/Level1"), nullptr);
        EXPECT_TRUE(shown("Canvas/RespawnBtn")) << "left as configured";
        EXPECT_FALSE(shown("Canvas/Objective"));
        EXPECT_EQ(gc().k, 0);
        auto* car0 = find("Vehicles/Car0")->getComponent<FakeVehicle>();
        EXPECT_FLOAT_EQ(car0->fuel(), 100);
        EXPECT_TRUE(car0->engineRunning());
    }
}

// The panel is built hidden, so this shows that an empty text does not open it.
TEST_F(GameControllerTest, EmptyObjectiveLeavesThePanelAsConfigured) {
    setup.objective = "";
    launch();
    EXPECT_FALSE(shown("Canvas/Objective"));
}

TEST_F(GameControllerTest, StartEventRunsOnceAndTheStoredSteeringSchemeIsApplied) {
    // Has to be stored before launch(), because the scheme is applied while the screen starts.
    // Button 2 corresponds to vehicle scheme 1.
    prefs.setInt(Keys::Control, 2);
    launch();
    // Several further frames, so that an event raised per frame instead of once would be counted
    // more than once.
    frames(3);
    EXPECT_EQ(events().started, 1);
    EXPECT_EQ(scheme.mobileControlScheme(), 1);
    EXPECT_FALSE(shown("Canvas/Glow0"));
    EXPECT_TRUE(shown("Canvas/Glow2"));
}

// Button numbers and vehicle schemes differ: 0 gives 0, 1 gives 2 and 2 gives 1. The store keeps
// the button number, not the scheme, and exactly one glow is lit at a time.
TEST_F(GameControllerTest, SteeringButtonsMapToTheVehicleSchemes) {
    launch();
    struct Case {
        int button, scheme;
        bool glow0, glow1, glow2;
    };
    for (Case c : {Case{0, 0, true, false, false}, Case{1, 2, false, true, false}, Case{2, 1, false, false, true}}) {
        SCOPED_TRACE(c.button);
        gc().SetControl(c.button);
        EXPECT_EQ(scheme.mobileControlScheme(), c.scheme);
        EXPECT_EQ(prefs.getInt(Keys::Control, -1), c.button);
        EXPECT_EQ(shown("Canvas/Glow0"), c.glow0);
        EXPECT_EQ(shown("Canvas/Glow1"), c.glow1);
        EXPECT_EQ(shown("Canvas/Glow2"), c.glow2);
    }
    // An unknown button changes nothing, so the state of the last case must survive: scheme 1,
    // stored button 2 and the third glow.
    gc().SetControl(5);
    EXPECT_EQ(scheme.mobileControlScheme(), 1);
    EXPECT_EQ(prefs.getInt(Keys::Control, -1), 2);
    EXPECT_TRUE(shown("Canvas/Glow2"));
}

// Index 7 is outside the two levels. The controller logs it, writes 0 back to SaveData and plays
// Level0, whose spawn point is at x 10. Level1 is then removed like any level that was not chosen.
TEST_F(GameControllerTest, LevelIndexOutsideTheListPlaysTheFirstLevel) {
    setup.currentLevel = 7;
    launch();
    frames(1);
    EXPECT_TRUE(log.containsError("level 7 of mode 1 is not in the level list"));
    EXPECT_EQ(SaveData::instance->CurrentLevel, 0);
    EXPECT_TRUE(shown("Levels/Level0"));
    EXPECT_EQ(find("Levels/Level1"), nullptr);
    EXPECT_FLOAT_EQ(vehicleObject().position().x, 10);
}

// Same fallback for the vehicle: index 4 is logged and k becomes 0, so Car0 is driven and Car1 is
// destroyed.
TEST_F(GameControllerTest, StoredVehicleOutsideTheListDrivesTheFirstVehicle) {
    setup.vehicle = 4;
    launch();
    frames(1);
    EXPECT_TRUE(log.containsError("vehicle 4 is not in the vehicle list"));
    EXPECT_EQ(gc().k, 0);
    EXPECT_TRUE(shown("Vehicles/Car0"));
    EXPECT_EQ(find("Vehicles/Car1"), nullptr);
}

// ---------------------------------------------------------------- the clock

TEST_F(GameControllerTest, NinetySecondsCountDownTurnRedAndFailOnce) {
    setup.minutes = 1;
    setup.secs = 30;
    launch();
    const std::string clock = "Canvas/Timer/Text";
    EXPECT_TRUE(shown("Canvas/Timer"));
    EXPECT_EQ(text(clock), "01:29") << "the first tick runs at once";
    seconds(0.5f);  // half-way between ticks from here on
    // At 73.5 s the ticks at 0 to 73 have run, 74 in all, which leaves 90 - 74 = 16. That is the
    // last white value; 15 is the first red one.
    seconds(73);
    EXPECT_EQ(text(clock), "00:16");
    EXPECT_EQ(at<Text>(clock).color, Color::white());
    seconds(1);
    EXPECT_EQ(text(clock), "00:15");
    EXPECT_EQ(at<Text>(clock).color, Color::red());
    seconds(14);
    EXPECT_EQ(text(clock), "00:01");
    EXPECT_FALSE(shown("Canvas/FailedBanner"));
    seconds(1);  // the 90th tick, 89 s after the start
    EXPECT_EQ(text(clock), "00:00");
    EXPECT_TRUE(shown("Canvas/FailedBanner"));
    EXPECT_EQ(events().failed, 1);
    // One more tick runs after zero and leaves LevelTime at -1. The clock then rests at that
    // value, so the test of zero cannot succeed a second time.
    seconds(1);
    EXPECT_EQ(text(clock), "00:-01");
    EXPECT_FLOAT_EQ(gc().LevelTime, -1);
    seconds(3);  // 4.5 s after reaching 0
    EXPECT_FALSE(shown("Canvas/LevelFailed"));
    EXPECT_FALSE(shown("Ads/Overlay"));
    seconds(1);  // the failure dialogue was asked for at 5 s and the overlay has passed
    EXPECT_TRUE(shown("Canvas/LevelFailed"));
    EXPECT_FALSE(shown("Canvas/FailedBanner"));
    EXPECT_EQ(ads()->count("ShowInterstitialAd"), 1);
    EXPECT_FLOAT_EQ(audio.volume(), 0);
    // Long enough for a second failure sequence to have played out fully, had one been started.
    seconds(20);
    EXPECT_EQ(text(clock), "00:-01") << "parked";
    EXPECT_EQ(ads()->count("ShowInterstitialAd"), 1) << "the failure is not triggered again";
    EXPECT_EQ(events().failed, 1);
}

// With 0:00 the level is built with isTimeBased false. The timer must not even be scheduled, which
// is checked apart from the hidden clock and the empty text.
TEST_F(GameControllerTest, UntimedLevelNeverTicks) {
    launch();
    seconds(5);
    EXPECT_FALSE(gc().isTimerEnabled);
    EXPECT_FALSE(shown("Canvas/Timer"));
    EXPECT_EQ(text("Canvas/Timer/Text"), "");
    EXPECT_FALSE(shown("Canvas/FailedBanner"));
    EXPECT_FALSE(rt->scheduler().isPending(gc(), "GameTimer"));
}

TEST_F(GameControllerTest, PauseFreezesTheClockAndResumeContinuesIt) {
    setup.minutes = 1;
    launch();
    // Ticks at 0, 1 and 2 s take 60 down to 57. Stopping half-way between ticks keeps the short
    // wait for the advertisement below from reaching the next one.
    seconds(2.5f);
    EXPECT_EQ(text("Canvas/Timer/Text"), "00:57");
    gc().gamePause();
    seconds(0.4f);  // the interstitial moment
    EXPECT_TRUE(shown("Canvas/PauseMenu"));
    EXPECT_FLOAT_EQ(rt->clock().timeScale(), 0);
    EXPECT_FLOAT_EQ(audio.volume(), 0);
    EXPECT_FALSE(shown("Ads/Overlay")) << "a pausing moment removes its overlay before the game stops";
    // With a time scale of 0, this half minute must not produce a single tick.
    seconds(30);
    EXPECT_EQ(text("Canvas/Timer/Text"), "00:57");
    gc().resume();
    EXPECT_FALSE(shown("Canvas/PauseMenu"));
    EXPECT_FLOAT_EQ(audio.volume(), 1);
    // The tick that was pending at the pause comes due within this second, and only that one, so
    // the clock drops by exactly 1.
    seconds(1);
    EXPECT_EQ(text("Canvas/Timer/Text"), "00:56");
}

TEST_F(GameControllerTest, PausingWithoutAnAdFacadeDoesNothing) {
    // The screen is then built without an Ads object. Pausing goes through the ad facade, so
    // neither the menu nor the time scale may change.
    setup.withAds = false;
    launch();
    gc().gamePause();
    seconds(1);
    EXPECT_FALSE(shown("Canvas/PauseMenu"));
    EXPECT_FLOAT_EQ(rt->clock().timeScale(), 1);
}

TEST_F(GameControllerTest, CompletedLevelNeverRunsIntoTheFailureSequence) {
    setup.minutes = 0;
    setup.secs = 20;
    launch();
    // Completion comes with about 5 s left on a 20 s limit. The following 30 s run well past the
    // moment when the clock would have reached zero and the failure dialogue would have opened.
    seconds(15);
    complete();
    seconds(30);
    EXPECT_TRUE(gc().TimerPaused);
    EXPECT_FALSE(shown("Canvas/FailedBanner"));
    EXPECT_FALSE(shown("Canvas/LevelFailed"));
    EXPECT_TRUE(shown("Canvas/LevelComplete"));
}

// ---------------------------------------------------------------- fuel

TEST_F(GameControllerTest, GaugesFollowTheVehicle) {
    launch();
    // Set after launch(), since the start sequence fills the tank. The gauges are plain ratios: 50
    // / 200 = 0.25 and 150 / 200 = 0.75.
    vehicle().capacity_ = 200;
    vehicle().fuel_ = 50;
    vehicle().speed_ = 150;
    vehicle().maxSpeed_ = 200;
    frames(1);
    EXPECT_FLOAT_EQ(fill("Canvas/Fuel"), 0.25f);
    EXPECT_FLOAT_EQ(fill("Canvas/Speedo"), 0.75f);
}

// The tank starts at 100 and burns 50 per second, so it is half full after 1 s and empty after 2
// s. The flag Fuel marks the emptying as handled and is cleared by a refill, which allows the
// panel to open again.
TEST_F(GameControllerTest, RunningDryStopsTheVehicleOnceAndARefillLetsItHappenAgain) {
    launch();
    // Differs from 100 on purpose, so that a refill to capacity could be told from the fixed
    // refill of 100.
    vehicle().capacity_ = 120;
    vehicle().burnPerSecond = 50;
    seconds(1);
    EXPECT_FALSE(shown("Canvas/FuelPanel"));
    seconds(1.5f);
    EXPECT_TRUE(shown("Canvas/FuelPanel"));
    EXPECT_FALSE(vehicle().engineRunning());
    EXPECT_TRUE(gc().Fuel);
    seconds(2);
    EXPECT_EQ(countLog("Hetre"), 1) << "handled once per emptying";

    gc().FuelRefilling();
    // The viewer leaves the video early, so the reward callback is discarded and the panel must
    // stay.
    ads()->dropRewards();
    frames(2);
    EXPECT_TRUE(shown("Canvas/FuelPanel")) << "an unfinished video refills nothing";

    gc().FuelRefilling();
    ASSERT_TRUE(ads()->grant());
    EXPECT_FLOAT_EQ(vehicle().fuel(), 100) << "a refill is 100, not the capacity";
    EXPECT_TRUE(vehicle().engineRunning());
    EXPECT_FALSE(shown("Canvas/FuelPanel"));
    EXPECT_FALSE(gc().Fuel);
    seconds(3);
    EXPECT_TRUE(shown("Canvas/FuelPanel"));
    EXPECT_EQ(countLog("Hetre"), 2);
}

// The price is 500 and the exact amount is enough. One coin less leaves tank and coins untouched
// and shows the money message instead.
TEST_F(GameControllerTest, PaidRefillNeedsFiveHundredCoins) {
    struct Case {
        int coins;
        bool refilled;
        int left;
    };
    for (Case c : {Case{500, true, 0}, Case{1200, true, 700}, Case{499, false, 499}}) {
        SCOPED_TRACE(c.coins);
        fresh();
        launch();
        // Written after launch(), because fresh() has emptied the store. The single frame below
        // lets the controller notice the empty tank before the refill is requested.
        prefs.setInt(Keys::coins, c.coins);
        vehicle().fuel_ = 0;
        frames(1);
        ASSERT_TRUE(shown("Canvas/FuelPanel"));
        gc().RefillOnCash();
        EXPECT_EQ(coins(), c.left);
        EXPECT_EQ(shown("Canvas/FuelPanel"), !c.refilled);
        EXPECT_FLOAT_EQ(vehicle().fuel(), c.refilled ? 100.0f : 0.0f);
        EXPECT_EQ(shown("Canvas/Money"), !c.refilled);
    }
}

TEST_F(GameControllerTest, NotEnoughCoinsMessageLastsOneSecondFromTheFirstPress) {
    launch();
    prefs.setInt(Keys::coins, 499);
    gc().RefillOnCash();
    seconds(0.5f);
    gc().RefillOnCash();
    EXPECT_TRUE(shown("Canvas/Money"));
    // This is 1.05 s after the first press but only 0.55 s after the second, so a message timed
    // from the second press would still be visible.
    seconds(0.55f);
    EXPECT_FALSE(shown("Canvas/Money")) << "the second press did not extend it";
    seconds(1);
    EXPECT_FALSE(shown("Canvas/Money"));
    EXPECT_EQ(coins(), 499);
}

// The respawn point at (33, 1, 7), turned 180 degrees, differs from the level's spawn point at x
// 30, so the position shows which was used. The screen without a respawner must leave the vehicle
// where it is.
TEST_F(GameControllerTest, RespawnButtonUsesTheScreensRespawnerOrDoesNothing) {
    setup.mode = 2;
    launch();
    seconds(0.2f);
    auto* body = vehicleObject().getComponent<FakeBody>();
    // Given motion first, so that the zero velocities below prove the stop rather than a body that
    // never moved.
    body->velocity_ = {3, 0, 9};
    body->angular_ = {0, 2, 0};
    gc().Respawn();
    EXPECT_EQ(vehicle().transports, 1);
    EXPECT_EQ(body->velocity(), Vector3{}) << "stopped before being placed";
    EXPECT_EQ(body->angularVelocity(), Vector3{});
    EXPECT_FLOAT_EQ(vehicleObject().position().x, 33);
    EXPECT_FLOAT_EQ(vehicleObject().position().y, 1);
    EXPECT_NEAR(vehicleObject().eulerAngles().y, 180, 1e-3);

    fresh();
    setup.mode = 2;
    setup.withRespawner = false;
    launch();
    gc().Respawn();
    EXPECT_EQ(vehicle().transports, 0);
}

// Validation names the field at fault. Glow needs three entries and a playable count may not
// exceed its list: 3 of 2 is reported, while 2 of 2 is accepted.
TEST_F(GameControllerTest, LoadTimeChecksNameTheBadFields) {
    GameController bad;
    bad.Glow.resize(2);
    bad.levels.resize(2);
    bad.playableLevels = 3;
    bad.ParkourLevels.resize(2);
    bad.ParkourPlayableLevels = 2;
    DataProblems problems;
    classInfo<GameController>().validate(bad, problems);
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].field, "Glow");
    EXPECT_EQ(problems[1].field, "playableLevels");

    GameController good;
    good.Glow.resize(3);
    good.ParkourLevels.resize(1);
    good.ParkourPlayableLevels = 2;
    problems.clear();
    classInfo<GameController>().validate(good, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "ParkourPlayableLevels");
}

}  // namespace
