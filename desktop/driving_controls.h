// The on-screen driving controls of the three control schemes, as a phone
// shows them over the gameplay screen: steer-left and steer-right buttons
// (scheme 0), a tilt gauge (scheme 1, the tilt itself emulated with the
// steering keys or the pad's stick), a steering wheel dragged round with the
// pointer (scheme 2), and gas and brake pedals in every scheme.
//
// Each pointer (the mouse, or one finger of a touch screen) holds at most
// one control, so a touch screen can steer and accelerate at once. The
// controls only write the inputs the vehicle reads; hit-testing of the UI
// stays with the engine, and a press no control takes goes on to the UI.
//
// Placement is in canvas reference units from the bottom corners, clear of
// the HUD's bars, nitro and respawn buttons, and scales with the window.
#pragma once

#include <map>

#include "engine/ui_layout.h"
#include "platform/math.h"

struct ImDrawList;
struct ImFont;

namespace engine {
class InputState;
}

namespace desktop {

class DrivingControls {
public:
    enum class Part { None, Left, Right, Gas, Brake, Wheel };

    // Wheel turn (degrees either way) that gives full lock.
    static constexpr float kWheelFullTurn = 135.0f;
    // How fast a released wheel turns back to the centre (degrees a second).
    static constexpr float kWheelReturn = 480.0f;
    // Emulated tilt at full steering input, in g, and how fast the "device" leans (g a second).
    static constexpr float kTiltAtFullSteer = 0.5f;
    static constexpr float kTiltRate = 2.5f;

    // Lays the controls out for this frame's window and scheme; a scheme
    // change lets go of what the old scheme's controls held.
    void layout(Vector2 windowPixels, int scheme);
    int scheme() const { return scheme_; }

    // A pointer went down: true when a control took it (the UI must not see it).
    bool press(long pointer, Vector2 at);
    void move(long pointer, Vector2 at);
    void release(long pointer);
    // Lets go of everything (controls hidden, focus lost).
    void releaseAll();

    // Writes this frame's state into the input the vehicle reads: the touch
    // keys, the "SteeringWheel" axis and, under tilt, the device's lean
    // towards `steer` (-1..1, the keys' or the stick's steering). `dt` in real seconds.
    void apply(engine::InputState& input, float steer, float dt);

    // The control under a point, or None.
    Part partAt(Vector2 at) const;
    bool held(Part p) const;
    // Wheel turn in degrees, + clockwise (right).
    float wheelTurn() const { return wheelTurn_; }
    // The emulated tilt along the device's x axis, in g.
    float tilt() const { return tilt_; }
    // Where a control is on screen (the wheel: its bounding square).
    engine::UiRect rectOf(Part p) const;

    void draw(ImDrawList& dl, ImFont* font) const;

private:
    struct Grab {
        Part part = Part::None;
        float lastAngle = 0;  // degrees, of the pointer round the wheel's centre
    };
    float angleAround(Vector2 at) const;

    int scheme_ = 0;
    float scale_ = 1;
    engine::UiRect left_, right_, gas_, brake_;
    Vector2 wheelCentre_;
    float wheelRadius_ = 0;
    std::map<long, Grab> grabs_;
    float wheelTurn_ = 0;
    float tilt_ = 0;
};

}  // namespace desktop
