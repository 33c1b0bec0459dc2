// The nitro boost, the player's health and its repair, and the enemy's health.
#include "gameplay/TrailsEffects.h"
#include "tests/gameplay/gameplay_screen.h"

namespace {

// Drives the boost, the health gauge, repair and the enemy's health through a launched screen with
// a fake body, vehicle and camera. Tests set mode, level or vehicle in setup, launch, call a
// button's method or report a contact, let time pass and then read the canvas, prefs, log or
// fakes. Time matters: the boost needs its settling wait, and obstacle hits cost nothing in the
// first 3 s of a level or within 3 s of one that counted.
class NitroTest : public GameplayTest {
protected:
    // Past the 0.5 s in which the boost finds the vehicle's body.
    void launchAndSettle() {
        launch();
        seconds(0.6f);
    }
    FakeBody& body() { return *vehicleObject().getComponent<FakeBody>(); }
    // Frames at 60 a second until the boost ends; the seconds it lasted.
    float boostLength() {
        int n = 0;
        // The limit of 6000 frames, 100 s, stops the loop if the boost fails to end; the caller's
        // length check then fails instead of the test hanging.
        while (boost().ispressing && n < 6000) {
            frames(1);
            ++n;
        }
        return static_cast<float>(n) / 60.0f;
    }
    bool effectsOn() {
        // This helper and the next need all four effects in the same state, so a half-switched set
        // fails either check.
        return shown("Cameras/Wind") && at<PostProcessEffect>("Cameras/Main").enabled() && shown("Trails/NOS") &&
               shown("Trails/TRAILS");
    }
    bool effectsOff() {
        return !shown("Cameras/Wind") && !at<PostProcessEffect>("Cameras/Main").enabled() && !shown("Trails/NOS") &&
               !shown("Trails/TRAILS");
    }
    FakeCamera& followCamera() { return at<FakeCamera>("Cameras/VehicleCam"); }
    // An obstacle hit as the trail volume reports it.
    void hit(const char* tag = "TrafficLight") {
        SceneObject* obstacle = find("Obstacle");
        if (!obstacle) {
            obstacle = world().createObject("Obstacle");
        }
        obstacle->setTag(tag);
        physics.enter(*find("Trails"), *obstacle);
        // Lets the reported contact be handled before the caller reads the gauge; these 0.03 s
        // count towards the time between hits.
        seconds(0.03f);
    }
};

TEST_F(NitroTest, FirstVisitGivesOneChargeAndTheChargeButtonBuysTwo) {
    launchAndSettle();
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(prefs.getInt(Keys::nitro, -1), 1);
    EXPECT_EQ(text("Canvas/NosValue"), "1");
    EXPECT_FALSE(shown("Canvas/NosAd"));
    boost().preesbtn();
    frames(1);
    EXPECT_EQ(text("Canvas/NosValue"), "0");
    EXPECT_TRUE(shown("Canvas/NosAd"));
    boost().Nos();
    // Asking for the video pays nothing by itself: with the reward dropped the count stays 0, and
    // the two charges come only with the grant below.
    ads()->dropRewards();
    EXPECT_EQ(prefs.getInt(Keys::nitro, -1), 0);
    boost().Nos();
    ASSERT_TRUE(ads()->grant());
    frames(1);
    EXPECT_EQ(text("Canvas/NosValue"), "2");
    EXPECT_FALSE(shown("Canvas/NosAd"));
}

TEST_F(NitroTest, StoredChargesSurviveAndNeverGateTheBoost) {
    prefs.setInt(Keys::nitro, 0);
    launchAndSettle();
    EXPECT_EQ(prefs.getInt(Keys::nitro, -1), 0) << "only an absent key is set to 1";
    boost().preesbtn();
    EXPECT_TRUE(boost().ispressing);
    EXPECT_EQ(prefs.getInt(Keys::nitro, -1), 0);
}

TEST_F(NitroTest, FullBoostLastsAboutThreeAndAThirdSecondsAndRefillsInTen) {
    launchAndSettle();
    boost().preesbtn();
    // A full reserve of 100 drains at 30 a second. It fills at 10 a second, hence the 10 s
    // measured below.
    EXPECT_NEAR(boostLength(), 100.0f / 30.0f, 0.05f);
    EXPECT_FLOAT_EQ(boost().reserve(), 0);
    EXPECT_TRUE(at<Button>("Canvas/Nos").interactable);
    int n = 0;
    while (boost().reserve() < 100 && n < 6000) {
        frames(1);
        ++n;
    }
    EXPECT_NEAR(n / 60.0f, 10.0f, 0.05f);
}

TEST_F(NitroTest, PressWithAnEmptyReserveDoesNothing) {
    launchAndSettle();
    prefs.setInt(Keys::nitro, 3);
    boost().preesbtn();
    boostLength();
    ASSERT_FLOAT_EQ(boost().reserve(), 0);
    // Two charges are left at this point, so the refusal is due to the reserve alone.
    boost().preesbtn();
    EXPECT_FALSE(boost().ispressing);
    EXPECT_EQ(prefs.getInt(Keys::nitro, -1), 2) << "no charge used";
}

TEST_F(NitroTest, PartialReserveGivesAShorterBoost) {
    launchAndSettle();
    boost().preesbtn();
    boostLength();
    seconds(3);  // about 30 units back
    boost().preesbtn();
    // Those 30 units drain at 30 a second, so the boost lasts 1 s.
    EXPECT_NEAR(boostLength(), 1.0f, 0.05f);
}

TEST_F(NitroTest, BoostPushesAlongTheVehicleAndNeverAboveTheCap) {
    launchAndSettle();
    ASSERT_TRUE(boost().car_rb);
    EXPECT_EQ(boost().car_rb.get(), &body());
    boost().preesbtn();
    frames(1);
    Vector3 v = body().velocity();
    EXPECT_NEAR(v.x, 1, 1e-4) << "the spawn point faces +x";
    EXPECT_NEAR(v.z, 0, 1e-4);
    // Half a metre a second under the cap. The frame above added 1 m/s, and such a step from here
    // would overshoot to 150.5, so the speed has to be cut to exactly 150.
    body().velocity_ = {149.5f, 0, 0};
    float highest = 0;
    while (boost().ispressing) {
        frames(1);
        highest = std::max(highest, body().velocity().length());
    }
    EXPECT_NEAR(highest, 150, 1e-3);
    EXPECT_LE(highest, 150.001f);
}

TEST_F(NitroTest, EffectsAndFieldOfViewFollowTheBoost) {
    launchAndSettle();
    EXPECT_TRUE(effectsOff());
    EXPECT_FLOAT_EQ(followCamera().minFov(), 45);
    EXPECT_FLOAT_EQ(followCamera().maxFov(), 48);
    boost().preesbtn();
    frames(2);
    EXPECT_TRUE(effectsOn());
    EXPECT_FLOAT_EQ(followCamera().minFov(), 76);
    EXPECT_FLOAT_EQ(followCamera().maxFov(), 76);
    EXPECT_FALSE(at<Button>("Canvas/Nos").interactable);
    boostLength();
    frames(1);
    EXPECT_TRUE(effectsOff());
    EXPECT_FLOAT_EQ(followCamera().minFov(), 45);
    EXPECT_FLOAT_EQ(followCamera().maxFov(), 48);
    EXPECT_TRUE(at<Button>("Canvas/Nos").interactable);
}

// ---------------------------------------------------------------- health

TEST_F(NitroTest, TenHitsThreeSecondsApartEmptyTheGaugeInModeOne) {
    launch();
    seconds(3.1f);
    for (int i = 1; i <= 10; ++i) {
        hit();
        EXPECT_NEAR(fill("Canvas/Health"), 1.0f - 0.1f * i, 1e-4) << "hit " << i;
        EXPECT_EQ(shown("Canvas/RepairPanel"), i == 10) << "hit " << i;
        // With the 0.03 s spent in hit() this makes 3.03 s between hits, just past the cool-down;
        // a shorter wait would lose hits.
        seconds(3.0f);
    }
    EXPECT_FALSE(vehicle().engineRunning());
    EXPECT_EQ(countLog("Rec"), 10);
    EXPECT_EQ(countLog("Damaging"), 10);
    hit();
    EXPECT_EQ(countLog("Damaging"), 10) << "an empty gauge takes no more";
    EXPECT_TRUE(shown("Canvas/RepairPanel"));
}

TEST_F(NitroTest, HitsWithinTheCoolDownCountOnce) {
    launch();
    seconds(1);
    hit();
    EXPECT_EQ(countLog("Trigger"), 1);
    EXPECT_FLOAT_EQ(fill("Canvas/Health"), 1) << "none in the first 3 s of the level";
    // The hit below lands at about 3.13 s and counts. The next two come about 1 s and 2.5 s after
    // it, inside the 3 s, so the gauge loses one tenth while the log shows four triggers.
    seconds(2.1f);
    hit();
    seconds(1);
    hit();
    seconds(1.5f);
    hit();
    EXPECT_NEAR(fill("Canvas/Health"), 0.9f, 1e-4);
    EXPECT_EQ(countLog("Trigger"), 4);
    hit("Untagged");
    EXPECT_EQ(countLog("Trigger"), 4) << "only traffic lights hurt";
}

TEST_F(NitroTest, HitsNeverHurtOutsideModeOne) {
    setup.mode = 2;
    launch();
    for (int i = 0; i < 3; ++i) {
        // Long enough to clear both the opening grace and the cool-down, so the mode is the reason
        // the gauge stays full.
        seconds(3.1f);
        hit();
    }
    EXPECT_EQ(countLog("Dam"), 3);
    EXPECT_EQ(countLog("Damaging"), 0);
    EXPECT_FLOAT_EQ(fill("Canvas/Health"), 1);
}

TEST_F(NitroTest, RepairForCoinsOrByVideo) {
    struct Case {
        int coins;
        bool repaired;
        int left;
    };
    // 500 is the exact price and 499 is one short. The failing case goes last because the video
    // repair after the loop needs its broken car and unspent coins.
    for (Case c : {Case{500, true, 0}, Case{499, false, 499}}) {
        SCOPED_TRACE(c.coins);
        fresh();
        launch();
        // Emptying the gauge by hand and calling Damage() brings up the broken state without ten
        // spaced hits.
        at<Image>("Canvas/Health").setFillAmount(0);
        boost().Damage();
        ASSERT_TRUE(shown("Canvas/RepairPanel"));
        prefs.setInt(Keys::coins, c.coins);
        boost().RepairnigOnCash();
        EXPECT_EQ(coins(), c.left);
        EXPECT_FLOAT_EQ(fill("Canvas/Health"), c.repaired ? 1.0f : 0.0f);
        EXPECT_EQ(vehicle().engineRunning(), c.repaired);
        EXPECT_EQ(shown("Canvas/RepairPanel"), !c.repaired);
        EXPECT_EQ(shown("Canvas/RepairMoney"), !c.repaired);
        if (c.repaired) continue;
        seconds(0.5f);
        // If this second press restarted the 1 s timer, the notice would still be up at the check,
        // 1.05 s after the first.
        boost().RepairnigOnCash();
        seconds(0.55f);
        EXPECT_FALSE(shown("Canvas/RepairMoney")) << "shown for 1 s from the first press";
    }
    boost().Repair();
    ASSERT_TRUE(ads()->grant());
    EXPECT_FLOAT_EQ(fill("Canvas/Health"), 1);
    EXPECT_TRUE(vehicle().engineRunning());
    EXPECT_FALSE(shown("Canvas/RepairPanel"));
    EXPECT_EQ(coins(), 499);
}

TEST_F(NitroTest, EverythingActsOnTheChosenVehicle) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        fresh();
        setup.mode = mode;
        setup.vehicle = 1;
        launchAndSettle();
        SceneObject& car1 = *find("Vehicles/Car1");
        EXPECT_EQ(&vehicleObject(), &car1);
        EXPECT_EQ(boost().car_rb.get(), car1.getComponent<FakeBody>());
        car1.getComponent<FakeVehicle>()->fuel_ = 0;
        frames(1);
        EXPECT_TRUE(shown("Canvas/FuelPanel"));
        gc().Refill();
        EXPECT_FLOAT_EQ(car1.getComponent<FakeVehicle>()->fuel(), 100);
        at<Image>("Canvas/Health").setFillAmount(0);
        boost().Damage();
        EXPECT_FALSE(car1.getComponent<FakeVehicle>()->engineRunning());
        boost().Repairnig();
        EXPECT_TRUE(car1.getComponent<FakeVehicle>()->engineRunning());
        if (mode == 2) {
            gc().Respawn();
            EXPECT_EQ(car1.getComponent<FakeVehicle>()->transports, 1);
        }
    }
}

// ---------------------------------------------------------------- enemy

TEST_F(NitroTest, TenSecondsOfContactDefeatTheEnemyOnce) {
    setup.currentLevel = 1;
    launch();
    SceneObject& enemy = *find("Levels/Level1/Enemy");
    SceneObject& contact = *find("Levels/Level1/Enemy/ContactZone");
    physics.stay(contact, vehicleObject());
    // 6 s of the 10 needed leaves 0.4; the 5 s apart after leave() neither wear the gauge down nor
    // refill it.
    seconds(6);
    physics.leave();
    seconds(5);
    EXPECT_NEAR(fill("Canvas/EnemyHealth"), 0.4f, 0.01f) << "contact time adds up";
    physics.stay(contact, vehicleObject());
    // 9.9 s in total, just short of defeat; the next 0.2 s cross the 10.
    seconds(3.9f);
    EXPECT_GT(fill("Canvas/EnemyHealth"), 0);
    EXPECT_EQ(events().completed, 0);
    seconds(0.2f);
    EXPECT_FLOAT_EQ(fill("Canvas/EnemyHealth"), 0);
    EXPECT_EQ(events().completed, 1);
    EXPECT_FLOAT_EQ(enemy.getComponent<FakeBody>()->drag(), 10);
    EXPECT_EQ(coins(), 100);
    seconds(5);
    EXPECT_EQ(events().completed, 1) << "contact goes on, the level completes once";
    EXPECT_EQ(coins(), 100);
}

TEST_F(NitroTest, OnlyThePlayerWearsTheEnemyDown) {
    setup.currentLevel = 1;
    launch();
    SceneObject* other = world().createObject("Traffic");
    physics.stay(*find("Levels/Level1/Enemy/ContactZone"), *other);
    // Longer than the 10 s that would defeat the enemy if the player were touching it.
    seconds(12);
    EXPECT_FLOAT_EQ(fill("Canvas/EnemyHealth"), 1);
    EXPECT_EQ(events().completed, 0);
}

}  // namespace
