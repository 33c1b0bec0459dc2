// The sound of the driven vehicles: the engine loop's pitch and volume, the
// tyre screech, crashes, the nitro whoosh, and when the voices stop.
#include "gameplay/VehicleAudio.h"
#include "tests/gameplay/gameplay_screen.h"

namespace {

// Feeds a fake vehicle's speed, throttle, tyre slip and contact impulse to VehicleAudio and reads
// back the voices and one-shot clips that a recording audio service noted. launchDriving() must
// come first, as it attaches the component and starts the engine; tests then write the fake's
// fields, let frames pass so the component reacts, and compare pitch, volume or counts. The engine
// and screech are lasting voices looked up by clip, while crashes and the boost are single shots
// counted after the event.
class VehicleAudioTest : public GameplayTest {
protected:
    VehicleAudio* sound = nullptr;

    void launchDriving() {
        launch();
        sound = vehicleObject().addComponent<VehicleAudio>();
        ASSERT_NE(sound, nullptr);
        vehicle().startEngine();
        vehicle().maxSpeed_ = 50;
        frames(1);
    }
    // The one playing voice of a clip; fails the test when there is not exactly one.
    services_impl::RecordingAudio::Voice voice(const std::string& clip) {
        auto v = audio.playing(clip);
        EXPECT_EQ(v.size(), 1u) << clip;
        // The check above does not end the helper, so an empty list must be handled here; front()
        // on it would be undefined.
        return v.empty() ? services_impl::RecordingAudio::Voice{} : v.front();
    }
    bool playing(const std::string& clip) { return !audio.playing(clip).empty(); }
    // Drives at a steady speed and throttle long enough for the sound to settle.
    void hold(float speed, float throttle = 0.5f) {
        vehicle().speed_ = speed;
        vehicle().feel_.drive = throttle;
        frames(60);
    }
    std::vector<float> crashVolumes() {
        std::vector<float> out;
        for (auto& s : audio.shots())
            if (s.clip == "crash") out.push_back(s.volume);
        return out;
    }
};

TEST_F(VehicleAudioTest, EnginePitchIdlesWhenStoppedAndClimbsThroughTheGears) {
    launchDriving();
    hold(0, 0);
    EXPECT_NEAR(voice("engine").pitch, sound->idlePitch, 1e-3f) << "an idle note when stopped";
    // Five gears over 50 m/s: a change up every 10 m/s.
    struct Case {
        float from, to;
        bool higher;
        const char* what;
    };
    // 9.5 to 10.5 crosses the change at 10, from the top of first to the bottom of second. 5 and
    // 45 both lie midway through their gears, so the higher note comes from the gear alone. In
    // reverse only the size of the speed counts: 8 to 2 drops the revs.
    const Case cases[] = {
        {2, 8, true, "first gear revs up"},
        {12, 18, true, "second gear revs up"},
        {9.5f, 10.5f, false, "changing up drops the revs"},
        {5, 45, true, "fifth gear sings above first"},
        {-8, -2, false, "reversing revs like driving forwards"},
    };
    for (const Case& c : cases) {
        hold(c.from);
        const float before = voice("engine").pitch;
        hold(c.to);
        const float after = voice("engine").pitch;
        EXPECT_EQ(after > before, c.higher) << c.what << ": " << before << " then " << after;
    }
    hold(50, 1);
    // Flat out at top speed the note goes 5% of the idle-to-top span above topPitch: with 1 and 2
    // as the limits it would be 2.05.
    EXPECT_NEAR(voice("engine").pitch, sound->topPitch + 0.05f * (sound->topPitch - sound->idlePitch), 0.02f);
}

TEST_F(VehicleAudioTest, EngineVolumeFollowsTheThrottleAndTheEngine) {
    launchDriving();
    hold(20, 0);
    const float coasting = voice("engine").volume;
    hold(20, 1);
    const float flatOut = voice("engine").volume;
    EXPECT_GT(flatOut, coasting + 0.2f);
    EXPECT_LE(flatOut, sound->fullVolume + 1e-3f);
    vehicle().killEngine();
    frames(1);
    EXPECT_FALSE(playing("engine")) << "a wrecked car is silent";
    vehicle().startEngine();
    frames(1);
    EXPECT_TRUE(playing("engine"));
}

TEST_F(VehicleAudioTest, ScreechStartsWithASlideAndStopsWhenTheTyresGrip) {
    launchDriving();
    struct Step {
        float slip;
        bool screech;
    };
    // Starts at 3 m/s sideways, holds down to 1.5 m/s, then stops.
    const Step steps[] = {{0, false},    {2.5f, false}, {3.5f, true}, {2.0f, true},
                          {1.0f, false}, {2.0f, false}, {9, true}};
    // 2 m/s appears twice with different results: after 3.5 the screech is on and holds, after 1
    // it is off and needs 3 to start. The state carries over from step to step, so their order
    // matters.
    for (const Step& s : steps) {
        vehicle().feel_.tyreSlip = s.slip;
        frames(2);
        EXPECT_EQ(playing("screech"), s.screech) << "slip " << s.slip;
    }
    const float hard = voice("screech").volume;
    vehicle().feel_.tyreSlip = 4;
    frames(2);
    EXPECT_LT(voice("screech").volume, hard) << "a harder slide screeches louder";
    // The recording keeps stopped voices, so the first slide still counts; easing from 9 to 4
    // stays on the second slide's voice.
    EXPECT_EQ(audio.voices().size(), 3u) << "engine, and a voice for each of the two slides";
}

TEST_F(VehicleAudioTest, CrashVolumeGrowsWithTheImpulse) {
    launchDriving();
    // Impulses in N s; each hit is far enough from the last to sound on its own.
    for (float impulse : {800.0f, 1500.0f, 5000.0f, 15000.0f, 40000.0f}) {
        vehicle().feel_.contactImpulse = impulse;
        frames(1);
        // A single frame of impulse, then half a second of none, makes each hit a separate one.
        vehicle().feel_.contactImpulse = 0;
        frames(30);
    }
    const std::vector<float> v = crashVolumes();
    ASSERT_EQ(v.size(), 4u) << "a touch below the threshold is silent";
    // The 800 is missing, so v[0] belongs to 1500, v[1] to 5000, v[2] to 15000 and v[3] to 40000.
    EXPECT_NEAR(v[0], 0.25f, 1e-3f);
    EXPECT_LT(v[0], v[1]);
    EXPECT_LT(v[1], v[2]);
    EXPECT_FLOAT_EQ(v[2], 1.0f);
    EXPECT_FLOAT_EQ(v[3], 1.0f) << "the loudest crash is full volume";
}

TEST_F(VehicleAudioTest, AHitBetweenTwoCarsCrashesOnceAndAFarHitIsHeardFromTheOtherCar) {
    launchDriving();
    SceneObject* other = world().createObject("Other");
    auto* otherCar = other->addComponent<FakeVehicle>();
    other->addComponent<VehicleAudio>();
    otherCar->startEngine();
    struct Case {
        float apart;  // metres between the cars
        std::size_t crashes;
    };
    for (Case c : {Case{4, 1}, Case{30, 2}}) {
        // Drops the crashes recorded in the previous pass, which would otherwise be counted again.
        audio = {};
        other->setPosition(vehicleObject().position() + Vector3{c.apart, 0, 0});
        vehicle().feel_.contactImpulse = 9000;  // a hit between them reaches both cars
        otherCar->feel_.contactImpulse = 9000;
        frames(1);
        vehicle().feel_.contactImpulse = otherCar->feel_.contactImpulse = 0;
        frames(30);
        EXPECT_EQ(crashVolumes().size(), c.crashes) << c.apart << " m apart";
    }
}

TEST_F(VehicleAudioTest, OneHitSpreadOverSeveralStepsCrashesOnce) {
    launchDriving();
    vehicle().feel_.contactImpulse = 9000;
    // The impulse is not cleared: 5 frames, 0.08 s, give one crash, and by 35 frames, 0.58 s,
    // there is a second but no third.
    frames(5);
    EXPECT_EQ(crashVolumes().size(), 1u);
    frames(30);
    EXPECT_EQ(crashVolumes().size(), 2u) << "still pressing into the wall a moment later is a new crash";
}

TEST_F(VehicleAudioTest, AnObstacleThatCostsHealthCrashes) {
    launchDriving();
    seconds(3.1f);  // past the obstacles' grace at the start
    SceneObject* obstacle = world().createObject("Obstacle");
    obstacle->setTag("TrafficLight");
    physics.enter(*find("Trails"), *obstacle);
    seconds(0.05f);
    ASSERT_LT(fill("Canvas/Health"), 1.0f) << "the hit cost health";
    // The fake's contact impulse is left alone, so the one crash comes from the lost health, at
    // its own volume.
    EXPECT_EQ(crashVolumes(), std::vector<float>{sound->damageHitVolume});
}

TEST_F(VehicleAudioTest, TheBoostWhooshesOncePerBoost) {
    launchDriving();
    seconds(0.6f);
    auto whooshes = [&] { return std::count(audio.oneShots().begin(), audio.oneShots().end(), "boost"); };
    boost().preesbtn();
    frames(10);
    EXPECT_EQ(whooshes(), 1);
    while (boost().ispressing) frames(1);
    frames(30);
    EXPECT_EQ(whooshes(), 1);
    // The half second since the boost ended has refilled about 5 units, enough to start another.
    boost().preesbtn();
    frames(1);
    EXPECT_EQ(whooshes(), 2);
}

TEST_F(VehicleAudioTest, VoicesStopWhilePausedOrHiddenAndComeBack) {
    launchDriving();
    vehicle().feel_.tyreSlip = 5;
    hold(20);
    ASSERT_TRUE(playing("engine") && playing("screech"));
    sound->body = world().createObject("Body", &vehicleObject());
    struct Case {
        const char* what;
        std::function<void()> stop, go;
    };
    const Case cases[] = {
        {"the pause menu", [&] { gc().Pause(); }, [&] { gc().resume(); }},
        {"the app's sound paused", [&] { audio.setPaused(true); }, [&] { audio.setPaused(false); }},
        {"the vehicle hidden", [&] { vehicleObject().setActive(false); }, [&] { vehicleObject().setActive(true); }},
        {"the app in the background", [&] { rt->pause(true); }, [&] { rt->pause(false); }},
        {"the body hidden (the chase finish)", [&] { sound->body->setActive(false); },
         [&] { sound->body->setActive(true); }},
    };
    for (const Case& c : cases) {
        c.stop();
        frames(2);
        EXPECT_FALSE(playing("engine")) << c.what;
        EXPECT_FALSE(playing("screech")) << c.what;
        // Each case has to undo its stop, as the next one starts from both voices playing. The
        // slip stays at 5, above the 3 m/s that starts a screech, so it can start again.
        c.go();
        frames(2);
        EXPECT_TRUE(playing("engine")) << c.what;
        EXPECT_TRUE(playing("screech")) << c.what;
    }
}

TEST_F(VehicleAudioTest, ADistantCarIsQuieter) {
    launchDriving();
    SceneObject* ear = world().createObject("Ear");
    sound->listener = ear;
    sound->rolloffDistance = 15;
    // Settles the engine first, so the two readings below differ by distance alone.
    hold(10);
    ear->setPosition(vehicleObject().position());
    frames(1);
    const float near = voice("engine").volume;
    ear->setPosition(vehicleObject().position() + Vector3{0, 0, 15});
    frames(1);
    // At exactly rolloffDistance the volume is half of what it is right beside the car.
    EXPECT_NEAR(voice("engine").volume, near / 2, 1e-3f);
}

}  // namespace
