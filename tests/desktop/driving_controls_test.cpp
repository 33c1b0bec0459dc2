// The on-screen driving controls, from pointer presses to what the vehicle
// reads (the real driver-input reading), headless.
#include "desktop/driving_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input_state.h"
#include "physics/driver_input.h"
#include "platform/vehicle_controller.h"

using desktop::DrivingControls;
using Part = DrivingControls::Part;

namespace {

constexpr Vector2 kWindow{1280, 720};

// One DrivingControls and one InputState last for the whole test, so presses, wheel turn and lean
// carry over from one step to the next. Tests that need a clean start reset both themselves.
class DrivingControlsTest : public ::testing::Test {
protected:
    void scheme(int s) { controls.layout(kWindow, s); }
    // Plays one frame: apply writes the controls' state into the input, then the real reader turns
    // that into throttle, brake and steer for the current scheme. Each call moves time on by dt,
    // so reading twice also springs a released wheel or leans the tilt twice.
    physics_impl::DriverInput read(float steerKeys = 0, float dt = 1.0f / 60) {
        controls.apply(input, steerKeys, dt);
        return physics_impl::readDriverInput(input, controls.scheme());
    }
    Vector2 centre(Part p) const { return controls.rectOf(p).centre(); }
    // A point on the wheel at `deg` degrees (0 right, 90 down: window y grows downwards).
    Vector2 onWheel(float deg) const {
        engine::UiRect r = controls.rectOf(Part::Wheel);
        // A radius of 0.4 of the width lies inside the rim, which is at 0.5, so rounding can't put
        // the point off the wheel.
        float a = deg * 3.14159265f / 180, rad = r.width * 0.4f;
        return {r.centre().x + std::cos(a) * rad, r.centre().y + std::sin(a) * rad};
    }
    // Presses at one angle and moves in small steps to another, leaving the pointer down for the
    // caller to release. The sign of stepDeg must match the direction: with the wrong sign the
    // loop body never runs and the pointer jumps straight to the end.
    void drag(long id, float fromDeg, float toDeg, float stepDeg = 10) {
        ASSERT_TRUE(controls.press(id, onWheel(fromDeg)));
        for (float d = fromDeg; stepDeg > 0 ? d < toDeg : d > toDeg; d += stepDeg) controls.move(id, onWheel(d));
        // The loop stops short of toDeg, so this last move lands exactly on it, even when the step
        // doesn't divide the arc.
        controls.move(id, onWheel(toDeg));
    }

    DrivingControls controls;
    engine::InputState input;
};

TEST_F(DrivingControlsTest, EachSchemesControlsDriveTheVehicleAndOthersLeaveThePressToTheUi) {
    struct Case {
        int scheme;
        Part pressed;
        bool taken;
        float throttle, brake, steer;
    };
    const std::vector<Case> cases = {
        {VehicleSettings::kButtons, Part::Gas, true, 1, 0, 0},
        {VehicleSettings::kButtons, Part::Brake, true, 0, 1, 0},
        {VehicleSettings::kButtons, Part::Left, true, 0, 0, -1},
        {VehicleSettings::kButtons, Part::Right, true, 0, 0, 1},
        {VehicleSettings::kTilt, Part::Gas, true, 1, 0, 0},
        {VehicleSettings::kTilt, Part::Left, false, 0, 0, 0},  // no steering buttons under tilt
        {VehicleSettings::kSteeringWheel, Part::Brake, true, 0, 1, 0},
        {VehicleSettings::kSteeringWheel, Part::Right, true, 0, 0, 0},  // the wheel there: grabbed, not yet turned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << " part " << static_cast<int>(c.pressed));
        DrivingControls fresh;
        // Drops the previous case's pointers and wheel turn, which would otherwise leak into this
        // one.
        controls = fresh;
        input.clear();
        controls.layout(kWindow, VehicleSettings::kButtons);  // the button rectangles, to press where they are
        Vector2 at = centre(c.pressed);
        // The second layout switches to the scheme under test, while the press point stays where
        // the button was. That is how a press can be aimed at a part this scheme doesn't show.
        scheme(c.scheme);
        EXPECT_EQ(controls.press(1, at), c.taken);
        physics_impl::DriverInput d = read();
        EXPECT_FLOAT_EQ(d.throttle, c.throttle);
        EXPECT_FLOAT_EQ(d.brake, c.brake);
        EXPECT_FLOAT_EQ(d.steer, c.steer);
        controls.release(1);
        d = read();
        // The absolute value keeps a leftover steer of -1 from cancelling a leftover throttle of
        // 1.
        EXPECT_FLOAT_EQ(d.throttle + d.brake + std::fabs(d.steer), 0) << "released controls let go";
    }
}

TEST_F(DrivingControlsTest, TwoFingersSteerAndAccelerateAtOnceAndASlidingFingerTakesTheNextPedal) {
    scheme(VehicleSettings::kButtons);
    ASSERT_TRUE(controls.press(7, centre(Part::Gas)));
    ASSERT_TRUE(controls.press(8, centre(Part::Left)));
    physics_impl::DriverInput d = read();
    EXPECT_FLOAT_EQ(d.throttle, 1);
    EXPECT_FLOAT_EQ(d.steer, -1);
    // Finger 7 slides across without lifting, so the gas has to let go by the move alone.
    controls.move(7, centre(Part::Brake));
    d = read();
    EXPECT_FLOAT_EQ(d.throttle, 0);
    EXPECT_FLOAT_EQ(d.brake, 1);
    controls.release(8);
    d = read();
    EXPECT_FLOAT_EQ(d.steer, 0);
    EXPECT_FLOAT_EQ(d.brake, 1);
    scheme(VehicleSettings::kTilt);
    EXPECT_FALSE(controls.held(Part::Brake)) << "a scheme change lets go of everything";
}

TEST_F(DrivingControlsTest, TheWheelTurnsWithTheDragLocksAtFullTurnAndSpringsBackWhenLetGo) {
    scheme(VehicleSettings::kSteeringWheel);
    drag(1, -90, 0);  // a quarter turn clockwise, from the top to the right
    EXPECT_NEAR(controls.wheelTurn(), 90, 0.5);
    EXPECT_NEAR(read().steer, 90 / DrivingControls::kWheelFullTurn, 0.01);
    // Another half turn on top of the 90 degrees makes 270 in all, yet the turn must read exactly
    // the full lock.
    for (float d = 0; d <= 180; d += 10) controls.move(1, onWheel(d));
    EXPECT_FLOAT_EQ(controls.wheelTurn(), DrivingControls::kWheelFullTurn);
    EXPECT_FLOAT_EQ(read().steer, 1);
    read(0, 0.5f);
    EXPECT_FLOAT_EQ(controls.wheelTurn(), DrivingControls::kWheelFullTurn) << "a held wheel stays turned";
    controls.release(1);
    read(0, 0.1f);
    EXPECT_NEAR(controls.wheelTurn(), DrivingControls::kWheelFullTurn - DrivingControls::kWheelReturn * 0.1f, 0.01);
    // One second is more than the return needs, so this also shows that the wheel stops at the
    // centre and doesn't swing past it.
    read(0, 1.0f);
    EXPECT_FLOAT_EQ(controls.wheelTurn(), 0);
    EXPECT_FLOAT_EQ(read().steer, 0);

    // Across the left side, where the pointer's angle wraps from +180 to -180.
    drag(2, 170, 190, 5);
    // The step from 180 to 185 degrees reads as 180 to -175. A plain difference would be -355; it
    // has to count as +5 for the four steps to add up to 20.
    EXPECT_NEAR(controls.wheelTurn(), 20, 0.5);
    controls.release(2);
    // Lets the wheel come back to zero first, so the next drag's -60 is measured from the centre.
    read(0, 1.0f);
    drag(3, 0, -60, -10);
    EXPECT_NEAR(read().steer, -60 / DrivingControls::kWheelFullTurn, 0.01) << "anticlockwise steers left";
}

TEST_F(DrivingControlsTest, EmulatedTiltLeansAtAHandsPaceTowardsFullLock) {
    scheme(VehicleSettings::kTilt);
    physics_impl::DriverInput d = read(1.0f, 0.05f);
    EXPECT_GT(d.steer, 0);
    EXPECT_LT(d.steer, 0.5f) << "the device does not lean all at once";
    for (int i = 0; i < 60; ++i) d = read(1.0f, 1.0f / 60);
    EXPECT_NEAR(controls.tilt(), DrivingControls::kTiltAtFullSteer, 1e-4);
    EXPECT_FLOAT_EQ(d.steer, 1);
    // With 0.5 sideways, the downward part must be -sqrt(1 - 0.25), about -0.866, for the vector
    // to keep length 1.
    EXPECT_NEAR(input.acceleration().y, -std::sqrt(1 - 0.25f), 1e-4) << "gravity keeps its length";
    for (int i = 0; i < 60; ++i) d = read(0, 1.0f / 60);
    EXPECT_FLOAT_EQ(d.steer, 0);
}

TEST_F(DrivingControlsTest, ControlsScaleWithTheWindowAndKeepToItsBottomCorners) {
    for (Vector2 window : {Vector2{1280, 720}, Vector2{2560, 1440}, Vector2{1024, 768}, Vector2{2400, 1080}}) {
        SCOPED_TRACE(testing::Message() << window.x << "x" << window.y);
        controls.layout(window, VehicleSettings::kButtons);
        engine::UiRect gas = controls.rectOf(Part::Gas), left = controls.rectOf(Part::Left);
        // The scale comes from the UI's own layout, so the controls are held to the same rule as
        // the rest of the screen. At a scale of 2 the gas pedal would be 260 wide.
        float s = engine::UiLayout(window).scale();
        EXPECT_NEAR(gas.width, 130 * s, 0.01);
        EXPECT_LE(gas.x + gas.width, window.x);
        EXPECT_LE(gas.y + gas.height, window.y);
        EXPECT_GT(gas.x, window.x / 2) << "pedals on the right";
        EXPECT_LT(left.x + left.width, window.x / 2) << "steering on the left";
        EXPECT_EQ(controls.partAt(gas.centre()), Part::Gas);
    }
}

TEST_F(DrivingControlsTest, OnAPhoneHeldUprightEveryControlSitsApartAlongTheBottom) {
    const Vector2 phone{800, 1280};
    const float s = engine::UiLayout(phone).scale();
    for (int scheme : {VehicleSettings::kButtons, VehicleSettings::kSteeringWheel}) {
        controls.layout(phone, scheme);
        std::vector<engine::UiRect> parts = {controls.rectOf(Part::Gas), controls.rectOf(Part::Brake)};
        // Only the parts of the scheme in use are compared, since the wheel and the steering
        // buttons may share the same place.
        if (scheme == VehicleSettings::kButtons) {
            parts.push_back(controls.rectOf(Part::Left));
            parts.push_back(controls.rectOf(Part::Right));
        } else {
            parts.push_back(controls.rectOf(Part::Wheel));
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const engine::UiRect& a = parts[i];
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= phone.x && a.y + a.height <= phone.y) << i;
            // Where the thumbs are, not floating mid-screen.
            EXPECT_GE(a.y + a.height, phone.y - 40 * s) << "scheme " << scheme << ": part " << i << " off the bottom";
            // Starting at i + 1 checks each pair once: six pairs for the buttons, three with the
            // wheel.
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                const engine::UiRect& b = parts[j];
                // Two rectangles are apart when one ends before the other begins on either axis;
                // touching edges count as apart.
                bool apart =
                    a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << "scheme " << scheme << ": parts " << i << " and " << j << " overlap";
            }
        }
        EXPECT_EQ(controls.partAt(controls.rectOf(Part::Brake).centre()), Part::Brake);
    }
}

}  // namespace
