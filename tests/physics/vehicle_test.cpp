/*
 * Drives a four-wheeled car in a headless world to check its motion, engine, fuel and choice of
 * input. A test calls build(), changes fields if it needs to, then start(), and after that sets
 * inputs and steps physics at 0.02 s a step. Inputs given by setInputs() stay in force until
 * replaced or cleared, so one call can cover many steps. The fuel level is shared with the prefs
 * store under "FuelRes", which outlives restart(). The driver input test works on plain input
 * states, without a car.
 */
#include <cmath>

#include "physics/driver_input.h"
#include "platform/prefs_store.h"
#include "tests/physics/physics_fixture.h"

using physics_impl::RaycastCar;

namespace {

class VehicleTest : public PhysicsTest {
protected:
    engine::Object* player = nullptr;
    // Leaves start() to the caller, so that fields such as the fuel level can still be set before
    // the car reads them. The default height of 0.7 lets the car drop a little onto its wheels.
    void build(Vector3 at = {0, 0.7f, 0}) {
        ground();
        player = car("Car", at);
    }
    RaycastCar& vc() { return carOf(player); }
};

TEST_F(VehicleTest, SettlesOnItsWheelsAndDrivesForwardUnderThrottle) {
    build();
    start();
    steps(100);
    EXPECT_EQ(vc().wheelsOnGround(), 4);
    EXPECT_LT(vc().speed(), 0.05f) << "a parked car stays parked";
    float restY = player->position().y;
    EXPECT_GT(restY, 0.2f);
    EXPECT_LT(restY, 0.5f);

    vc().setInputs(1, 0, 0);
    steps(150);  // 3 s
    EXPECT_GT(vc().forwardSpeed(), 15.0f);
    EXPECT_GT(player->position().z, 20.0f);
    EXPECT_NEAR(player->position().x, 0.0f, 0.5f) << "straight ahead stays straight";
    EXPECT_GT(player->up().y, 0.98f) << "no wheelie, no roll";
}

TEST_F(VehicleTest, TopSpeedHoldsAtMaxSpeed) {
    build();
    start();
    vc().setInputs(1, 0, 0);
    steps(1500);
    EXPECT_GT(vc().speed(), vc().maxSpeed() * 0.9f);
    EXPECT_LT(vc().speed(), vc().maxSpeed() * 1.05f);
}

TEST_F(VehicleTest, SteeringTurnsTowardsTheSideAsked) {
    struct Case {
        float steer;
        float sign;
    };
    for (Case c : {Case{1, 1}, Case{-1, -1}}) {
        restart();
        build();
        start();
        vc().setInputs(0.6f, c.steer, 0);
        steps(150);
        // Multiplying by the sign lets one check serve both sides: for steer -1 the car must get
        // past x = -3.
        EXPECT_GT(player->position().x * c.sign, 3.0f) << "steer " << c.steer;
        EXPECT_GT(player->up().y, 0.9f) << "steer " << c.steer << ": the car stays on its wheels in a full-lock turn";
    }
}

TEST_F(VehicleTest, BrakeStopsThenReverses) {
    build();
    start();
    vc().setInputs(1, 0, 0);
    steps(100);
    ASSERT_GT(vc().forwardSpeed(), 10.0f);
    vc().setInputs(0, 0, 1);
    int stoppedAfter = 0;
    // Capped at 500 steps (10 s), so weak brakes fail the time check below instead of hanging the
    // test.
    while (vc().forwardSpeed() > 0.5f && stoppedAfter < 500) {
        steps(1);
        ++stoppedAfter;
    }
    EXPECT_LT(stoppedAfter * 0.02f, 2.5f) << "full brakes stop the car from about 15 m/s within 2.5 s";
    steps(150);
    EXPECT_LT(vc().forwardSpeed(), -3.0f) << "holding the brake once stopped reverses";
}

TEST_F(VehicleTest, KilledEngineGivesNoDriveAndStartEngineRestoresIt) {
    build();
    start();
    steps(50);
    vc().killEngine();
    vc().setInputs(1, 0, 0);
    steps(100);
    EXPECT_LT(vc().speed(), 0.1f);
    // The throttle set while the engine was dead is still held, so starting the engine is enough
    // to drive off.
    vc().startEngine();
    steps(100);
    EXPECT_GT(vc().speed(), 5.0f);
}

TEST_F(VehicleTest, TransportStopsAMovingVehicleCompletelyThenPlacesIt) {
    build();
    start();
    vc().setInputs(1, 0.4f, 0);
    steps(150);
    ASSERT_GT(vc().speed(), 10.0f);
    ASSERT_GT(bodyOf(player).angularVelocity().length(), 0.05f);
    // Without this the held throttle and steering would drive the car away from its new place in
    // the steps that follow.
    vc().clearInputs();
    Vector3 target{50, 0.6f, -30};
    Quaternion facing = Quaternion::euler(0, 90, 0);
    vc().transport(target, facing);
    // Read before any step runs: the transport itself must zero the motion, not friction
    // afterwards.
    EXPECT_EQ(bodyOf(player).velocity(), Vector3{});
    EXPECT_EQ(bodyOf(player).angularVelocity(), Vector3{});
    EXPECT_EQ(vc().speed(), 0.0f);
    EXPECT_EQ(player->position(), target);
    EXPECT_LT(Quaternion::angle(player->rotation(), facing), 0.01f);
    // The target height of 0.6 is above the resting height, which is under 0.5, so the car still
    // has to sink a little.
    steps(50);
    Vector3 moved = player->position() - target;
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.05f) << "it stays where it was put";
    EXPECT_LT(moved.y, 0.0f) << "and settles onto its wheels";
    EXPECT_LT(vc().speed(), 0.1f);
}

// ------------------------------------------------------------------ fuel

TEST_F(VehicleTest, FuelRunsOutUnderThrottleAndTheFuelInputDropsToZero) {
    build();
    auto& car = vc();
    // A tank of 1 at 2 per second lasts about half a second of full throttle: some is left after
    // 20 steps (0.4 s) and none after 50 (1 s).
    field<float>(car, "fuel") = 1.0f;
    field<float>(car, "fuelPerSecond") = 2.0f;
    start();
    car.setInputs(1, 0, 0);
    EXPECT_EQ(car.fuelInput(), 1.0f);
    steps(20);
    EXPECT_LT(car.fuel(), 1.0f);
    EXPECT_GT(car.fuel(), 0.0f);
    EXPECT_FLOAT_EQ(prefs.getFloat("FuelRes", -1), car.fuel()) << "the level is stored on every burning step";
    steps(30);
    EXPECT_EQ(car.fuel(), 0.0f);
    EXPECT_LE(car.fuelInput(), 0.0f);
    EXPECT_EQ(prefs.getFloat("FuelRes", -1), 0.0f);
    EXPECT_TRUE(car.engineRunning()) << "running dry cuts the fuel, the game decides to kill the engine";
    float speedAtEmpty = car.speed();
    steps(150);
    EXPECT_LT(car.speed(), speedAtEmpty * 0.7f) << "no fuel, no drive: it coasts down";
    EXPECT_EQ(car.fuel(), 0.0f) << "the level never goes below 0";
}

TEST_F(VehicleTest, FuelIsOnlyBurnedAndStoredWhileTheEngineRunsWithConsumptionOn) {
    build();
    start();
    steps(5);
    float level = vc().fuel();
    EXPECT_LT(level, 100.0f) << "an idling engine burns a little";

    vc().killEngine();
    // No real level can be -7, as levels stop at 0, so any write would show. It is stored after
    // the engine is killed because an idling engine would overwrite it.
    prefs.setFloat("FuelRes", -7);
    steps(50);
    EXPECT_EQ(vc().fuel(), level);
    EXPECT_EQ(prefs.getFloat("FuelRes"), -7) << "no burning step, no write";

    vc().startEngine();
    field<bool>(vc(), "consumeFuel") = false;
    steps(50);
    EXPECT_EQ(vc().fuel(), level);
    EXPECT_EQ(prefs.getFloat("FuelRes"), -7);
}

TEST_F(VehicleTest, RefillLevelsStayWithinZeroAndCapacity) {
    build();
    start();
    struct Case {
        float set, expect, input;
    };
    // The capacity is 120, so 150 is cut to 120, and -5 is raised to 0. The fuel input is on or
    // off, not a share of the tank: 0.5 still gives 1. No step runs between setting and reading,
    // so nothing burns and exact comparison works.
    for (Case c : {Case{100, 100, 1}, Case{150, 120, 1}, Case{120, 120, 1}, Case{-5, 0, 0}, Case{0.5f, 0.5f, 1}}) {
        vc().setFuel(c.set);
        EXPECT_EQ(vc().fuel(), c.expect) << "set " << c.set;
        EXPECT_EQ(vc().fuelInput(), c.input) << "set " << c.set;
    }
    EXPECT_EQ(vc().fuelCapacity(), 120.0f);
    vc().setFuel(100);
    // Even an idling engine burns fuel, so consumption is switched off to keep the level exact
    // over the 100 steps.
    field<bool>(vc(), "consumeFuel") = false;
    steps(100);
    EXPECT_EQ(vc().fuel(), 100.0f) << "a refill to 100 with room for 120 stays at 100";
}

TEST_F(VehicleTest, ANewVehicleStartsFromTheStoredLevel) {
    struct Case {
        bool stored;
        float value, configured, expect;
    };
    // A stored level wins over the configured 80: 37 stays 37 and 500 is cut to the capacity of
    // 120. A stored 0 counts as a level and gives an empty tank; only a missing entry falls back
    // to 80.
    for (Case c : {Case{false, 0, 80, 80}, Case{true, 37, 80, 37}, Case{true, 500, 80, 120}, Case{true, 0, 80, 0}}) {
        restart();
        // The store survives restart(), so the case without a stored level swaps in an empty one.
        if (c.stored)
            prefs.setFloat("FuelRes", c.value);
        else
            prefs.setFloat("FuelRes", 0), prefs = services_impl::MemoryPrefs{};
        build();
        // Has to come before start(), where the stored level takes over from the configured one.
        field<float>(vc(), "fuel") = c.configured;
        start();
        EXPECT_EQ(vc().fuel(), c.expect) << "stored " << c.stored << " " << c.value;
        EXPECT_EQ(vc().fuelInput(), c.expect > 0 ? 1.0f : 0.0f);
    }
}

// ------------------------------------------------------------------ control schemes

TEST(DriverInputTest, EachSchemeSteersFromItsOwnControlAndKeysWorkInAll) {
    struct Case {
        int scheme;
        const char* what;
        float steer;  // expected
    };
    // Every case holds the same mix: the left button, a right tilt, the wheel half right.
    auto setup = [](engine::InputState& in) {
        in.setKey(std::string(vehicle_input::touchLeft), true);
        in.setAcceleration({0.45f, -0.9f, 0});
        in.setAxis(std::string(vehicle_input::steeringWheel), 0.5f);
    };
    // All three controls are held at once, so each result shows which one the scheme listened to.
    // The tilt of 0.45 already gives full steering, and scheme 7 ignores all three and finds no
    // key pressed.
    for (Case c : {Case{0, "buttons read the left button", -1}, Case{1, "tilt reads the device's roll", 1},
                   Case{2, "the wheel reads its axis", 0.5f}, Case{7, "an unknown scheme reads keys only", 0}}) {
        engine::InputState in;
        setup(in);
        EXPECT_FLOAT_EQ(physics_impl::readDriverInput(in, c.scheme).steer, c.steer) << c.what;
    }
    for (int scheme : {0, 1, 2}) {
        engine::InputState in;
        in.setKey("D", true);
        in.setKey(std::string(vehicle_input::touchGas), true);
        auto got = physics_impl::readDriverInput(in, scheme);
        EXPECT_EQ(got.steer, 1.0f) << "scheme " << scheme;
        EXPECT_EQ(got.throttle, 1.0f) << "scheme " << scheme;
        // A second, empty state, so that the held D and gas keys cannot mix with the axes. The
        // vertical axis is split by sign: -0.5 becomes brake 0.5 and throttle 0.
        engine::InputState pad;
        pad.setAxis("Horizontal", -0.25f);
        pad.setAxis("Vertical", -0.5f);
        got = physics_impl::readDriverInput(pad, scheme);
        EXPECT_FLOAT_EQ(got.steer, -0.25f);
        EXPECT_FLOAT_EQ(got.brake, 0.5f);
        EXPECT_EQ(got.throttle, 0.0f);
    }
    // The exact 0 needs a dead zone around level; without one, 0.02 would steer slightly.
    engine::InputState small;
    small.setAcceleration({0.02f, -1, 0});
    EXPECT_EQ(physics_impl::readDriverInput(small, 1).steer, 0.0f) << "a phone held nearly flat does not steer";
}

TEST_F(VehicleTest, ThePlayersCarFollowsTheGlobalSchemeUntilOverridden) {
    build();
    start();
    steps(20);
    // Scheme 1 steers by tilt, so -0.45 gives full left, -1. The tilt and the gas key stay held
    // through the rest of the test.
    scheme.setMobileControlScheme(1);
    rt->input().setAcceleration({-0.45f, -0.9f, 0});
    rt->input().setKey(std::string(vehicle_input::touchGas), true);
    steps(2);
    EXPECT_EQ(vc().lastInput().throttle, 1.0f);
    EXPECT_FLOAT_EQ(vc().lastInput().steer, -1.0f);
    vc().setInputs(0.3f, 0.2f, 0);
    steps(1);
    EXPECT_FLOAT_EQ(vc().lastInput().steer, 0.2f) << "the AI or bot override wins over the player";
    // Dropping the override brings the player's held tilt back at the next step, with no new
    // input.
    vc().clearInputs();
    steps(1);
    EXPECT_FLOAT_EQ(vc().lastInput().steer, -1.0f);
}

}  // namespace
