// The vehicle's effects through the real runtime: a vehicle double reports
// its tyres and hits, a body double its velocity, and real emitters show
// what VehicleEffects plays.
#include <cmath>
#include <string>

#include "engine/render_components.h"
#include "gameplay/TrailsEffects.h"
#include "gameplay/nitro.h"
#include "presentation/VehicleEffects.h"
#include "tests/support/fixture.h"
#include "tests/support/gameplay_fakes.h"

namespace {

// Drives the vehicle effects with scripted input and checks what they show. A test calls build()
// to wire a car whose vehicle and body are doubles, writes tyre, impact or velocity values
// straight into those doubles, advances frames, then reads the emitters' play state or the lean
// angles. The effects react only as frames run, so a written value means nothing until then. State
// carries over from one table row to the next, which makes row order part of each test. The nitro
// test skips build() and sets up its own objects.
class VehicleEffectsTest : public RuntimeTest {
protected:
    // These stay null until build() runs, so a test that skips it must not call drive(),
    // accelerate() or emitter().
    engine::Object* car = nullptr;
    engine::Object* body = nullptr;
    engine::Object* wheel = nullptr;
    FakeVehicle* vehicle = nullptr;
    FakeBody* rb = nullptr;
    VehicleEffects* fx = nullptr;
    engine::ParticleEffect *smoke = nullptr, *dust = nullptr, *exhaust = nullptr, *sparks = nullptr;

    // Hangs a new emitter under the car. The flag is set before start() runs in build(), so that
    // only the exhaust is asked to play by itself; the others wait for the effects to play them.
    engine::ParticleEffect* emitter(const std::string& name, bool playOnEnable) {
        auto* pe = add<engine::ParticleEffect>(object(name, car));
        pe->playOnEnable = playOnEnable;
        return pe;
    }
    void build() {
        car = object("Car");
        vehicle = add<FakeVehicle>(car);
        vehicle->engine_ = true;
        rb = add<FakeBody>(car);
        body = object("Body", car);
        wheel = object("Wheel0", body);
        // Off centre on purpose: a wheel at the body's origin would hardly move when the body
        // rolls or pitches, and the check that wheels stay put would prove little.
        wheel->setLocalPosition({-0.9f, 0.35f, 1.2f});
        fx = add<VehicleEffects>(car);
        smoke = emitter("Smoke", false);
        dust = emitter("Dust", false);
        exhaust = emitter("Exhaust", true);
        sparks = emitter("Sparks", false);
        fx->smoke.push_back(smoke);
        fx->dust.push_back(dust);
        fx->exhaust = exhaust;
        fx->sparks = sparks;
        fx->body = body;
        // Every reference is assigned before start() and the first frame, so the effects begin
        // with a complete set of emitters and a body.
        start();
        frames(1);
    }
    // Overwrites slip, ground contact, handbrake and speed together, then runs one frame.
    // Throttle, surfaces and impacts keep whatever the test last gave them.
    void drive(float slip, int wheelsDown = 4, bool handbrake = false, float speed = 15) {
        vehicle->feel_.lateralSlip = slip;
        vehicle->feel_.wheelsOnGround = wheelsDown;
        vehicle->feel_.handbrake = handbrake;
        vehicle->speed_ = speed;
        frames(1);
    }
    // One physics step per frame, the body's velocity changing by `accel` (world, m/s^2) each.
    void accelerate(Vector3 accel, int n) {
        for (int i = 0; i < n; ++i) {
            // The velocity step matches the 0.02 s frame, so the change per second comes out as
            // `accel`. At half a g sideways that is 4.905 * 0.02 = 0.0981 m/s a frame, or about
            // 8.83 m/s over 90 frames.
            rb->velocity_ = rb->velocity_ + accel * 0.02f;
            frames(1, 0.02f);
        }
    }
};

TEST_F(VehicleEffectsTest, TyresSmokeWhileSlidingAndStopWhenTheyGripAgain) {
    build();
    struct Step {
        const char* what;
        float slip;
        int wheelsDown;
        bool handbrake;
        bool smokes;
    };
    // The default threshold is 2.5 m/s; smoke keeps going down to 70 % of it.
    const Step steps[] = {
        {"rolling with grip", 0.5f, 4, false, false},
        {"sliding", 3.2f, 4, false, true},
        {"easing but still sliding", 2.0f, 4, false, true},
        {"gripping again", 1.2f, 4, false, false},
        {"slip just under the start", 2.3f, 4, false, false},
        {"sliding in the air", 4.0f, 0, false, false},
        {"a handbrake turn before the slide builds", 0.8f, 4, true, true},
        {"handbrake released", 0.8f, 4, false, false},
    };
    // The rows run in order on one car because smoke depends on its previous state. With a start
    // at 2.5 and a stop at 0.7 * 2.5 = 1.75, a slip of 2.0 keeps smoke going after 3.2, while 2.3
    // starts none after 1.2.
    for (const Step& s : steps) {
        drive(s.slip, s.wheelsDown, s.handbrake);
        EXPECT_EQ(smoke->isPlaying(), s.smokes) << s.what;
    }
}

TEST_F(VehicleEffectsTest, DustFliesOffTheRoadAtSpeedAndExhaustFollowsTheThrottle) {
    build();
    using S = GroundSurface;
    struct Case {
        const char* what;
        S left, right;  // under the left wheels and the right ones
        float friction, speed;
        int wheelsDown;
        bool dusty;
    };
    const Case cases[] = {
        {"the road", S::Paved, S::Paved, 1, 15, 4, false},
        {"grass at speed", S::Grass, S::Grass, 1, 15, 4, true},
        {"dirt at speed", S::Dirt, S::Dirt, 0.7f, 15, 4, true},
        {"sand at speed", S::Sand, S::Sand, 1, 15, 4, true},
        {"two wheels on the grass verge", S::Grass, S::Paved, 1, 15, 4, true},
        {"grass at walking pace", S::Grass, S::Grass, 1, 1.5f, 4, false},
        {"over grass in the air", S::Grass, S::Grass, 1, 15, 0, false},
        {"an icy road: low grip is not loose ground", S::Paved, S::Paved, 0.2f, 15, 4, false},
    };
    for (const Case& c : cases) {
        vehicle->feel_.groundFriction = c.friction;
        for (int i = 0; i < 4; ++i) {
            vehicle->feel_.wheels[i].grounded = c.wheelsDown > 0;
            // Even wheel indices are the left side and odd ones the right, so the verge row puts
            // wheels 0 and 2 on grass and that alone must raise dust.
            vehicle->feel_.wheels[i].surface = i % 2 == 0 ? c.left : c.right;
        }
        drive(0, c.wheelsDown, false, c.speed);
        EXPECT_EQ(dust->isPlaying(), c.dusty) << c.what;
    }

    EXPECT_TRUE(exhaust->isPlaying());
    // Throttle is changed directly because drive() leaves it alone. Closed throttle must give the
    // idle rate rather than stop the emitter; only the engine going off does that, even with the
    // throttle still at 1.
    vehicle->feel_.throttle = 0;
    frames(1);
    EXPECT_NEAR(exhaust->rateScale(), fx->exhaustIdle, 1e-5f) << "idling";
    vehicle->feel_.throttle = 1;
    frames(1);
    EXPECT_NEAR(exhaust->rateScale(), 1.0f, 1e-5f) << "full throttle";
    vehicle->engine_ = false;
    frames(1);
    EXPECT_FALSE(exhaust->isPlaying()) << "a dead engine gives no exhaust";
}

TEST_F(VehicleEffectsTest, SparksBurstOncePerHitAboveTheThresholdFromWhereItStruck) {
    build();
    struct Hit {
        const char* what;
        // A running total, not hits per frame: going from 2 to 4 means two new hits, yet they add
        // a single burst.
        int impacts;
        float strength;
        int plays;  // the sparks' play count after it
    };
    const Hit hits[] = {
        {"a hard hit", 1, 6.0f, 1},
        {"the same hit on later frames", 1, 6.0f, 1},
        {"a nudge below the threshold", 2, 0.8f, 1},
        {"two more hits between frames, the last hard", 4, 3.0f, 2},
    };
    for (const Hit& h : hits) {
        vehicle->feel_.impacts = h.impacts;
        vehicle->feel_.impactSpeed = h.strength;
        // The hit count doubles as the z coordinate, so the final position tells which row placed
        // the sparks: 4 for the last hard hit, 2 for the nudge.
        vehicle->feel_.impactPoint = {1, 0.6f, static_cast<float>(h.impacts)};
        // The second frame sees an unchanged count, so a burst repeated every frame would raise
        // the play count and fail here.
        frames(2);
        EXPECT_EQ(sparks->playCount(), h.plays) << h.what;
    }
    EXPECT_EQ(sparks->gameObject().position(), (Vector3{1, 0.6f, 4})) << "at the latest hard hit";
}

TEST_F(VehicleEffectsTest, TheBodyLeansOutOfTurnsDipsUnderBrakingAndHoldsStillWhilePaused) {
    build();
    // Taken while the body is level. The wheel is the body's child, so it would swing with the
    // lean unless the effects compensate for it.
    const Vector3 wheelAt = wheel->position();
    // A right turn: the car (facing +z) is pulled to the right at half a g.
    accelerate({0.5f * 9.81f, 0, 0}, 90);
    EXPECT_NEAR(fx->roll(), 0.5f * fx->rollPerG, 0.3f) << "settled at its lean";
    EXPECT_GT(body->right().y, 0.02f) << "the right side lifts: the body leans out to the left";
    EXPECT_NEAR(fx->pitch(), 0.0f, 0.05f);
    EXPECT_LT((wheel->position() - wheelAt).length(), 1e-4f) << "the wheels stay on the road";

    // Hard braking at 0.8 g.
    rb->velocity_ = {0, 0, 30};
    // Lets the jump to 30 m/s pass in a frame of its own before braking. The 90 braking frames
    // then take off about 14.1 m/s, leaving the car still moving forward at the end.
    frames(1, 0.02f);
    accelerate({0, 0, -0.8f * 9.81f}, 90);
    EXPECT_NEAR(fx->pitch(), 0.8f * fx->pitchPerG, 0.3f);
    EXPECT_LT(body->forward().y, -0.02f) << "the nose dips";
    EXPECT_NEAR(fx->roll(), 0.0f, 0.1f) << "straight again: no roll";

    // A crash or a teleport reads as a huge acceleration; the lean stays within its limit.
    rb->velocity_ = {200, 0, 0};
    // The sideways jump of 200 m/s within one 0.02 s frame amounts to 10000 m/s^2.
    frames(10, 0.02f);
    EXPECT_LE(std::abs(fx->roll()), fx->maxLean);

    // Put back on the road: stopped dead, it stands level at once.
    rb->velocity_ = {0, 0, 25};
    accelerate({0, 0, -0.8f * 9.81f}, 30);
    // Guards the next step: without a clear pitch beforehand, finding zero after the stop would
    // show nothing.
    ASSERT_GT(fx->pitch(), 1.0f);
    rb->velocity_ = {};
    frames(1, 0.02f);
    // Compared exactly, after a single frame: a velocity of zero must reset the lean outright,
    // where easing back would leave a remainder.
    EXPECT_EQ(fx->pitch(), 0.0f);
    EXPECT_EQ(fx->roll(), 0.0f);
    // Builds a lean again so that the pause has a pose to hold.
    accelerate({0, 0, -0.8f * 9.81f}, 30);

    // Paused: whatever the body does, the lean holds exactly.
    const float roll = fx->roll(), pitch = fx->pitch();
    const Quaternion pose = body->localRotation();
    services().clock->setTimeScale(0);
    // Changed after time has stopped, so any reaction to velocity during the 30 paused frames
    // would break the exact comparisons.
    rb->velocity_ = {-50, 0, 80};
    frames(30);
    EXPECT_EQ(fx->roll(), roll);
    EXPECT_EQ(fx->pitch(), pitch);
    EXPECT_EQ(body->localRotation(), pose);
}

// The nitro shows the flame object exactly while a boost runs; the flame's
// emitters play on being shown.
TEST_F(VehicleEffectsTest, TheNitroFlameBurnsWhileTheBoostRunsAndGoesOutWithIt) {
    auto* screen = object("Screen");
    auto* boost = add<nitro>(screen);
    auto* trails = add<TrailsEffects>(screen);
    // Created hidden, so showing it is what sets the flame going.
    auto* flameObject = object("Nos", nullptr, false);
    auto* flame = add<engine::ParticleEffect>(flameObject);
    trails->NOS = flameObject;
    start();
    frames(2);
    EXPECT_FALSE(flame->isPlaying()) << "no boost, no flame";
    boost->preesbtn();
    frames(1);
    EXPECT_TRUE(flame->isPlaying());
    seconds(2.0f);
    EXPECT_TRUE(flame->isPlaying()) << "the boost runs its reserve down (about 3.3 s)";
    // Together with the first frame and the 2.0 s before, the boost has now had about 3.6 s, past
    // its reserve of roughly 3.3 s. Nothing releases the button: running empty must clear
    // `ispressing` by itself.
    seconds(1.6f);
    EXPECT_FALSE(boost->ispressing);
    EXPECT_FALSE(flame->isPlaying()) << "the reserve is empty: the flame is out";
}

}  // namespace
