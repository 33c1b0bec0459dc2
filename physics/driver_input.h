// What the player asks of the vehicle this frame, read from the input state
// under the global mobile control scheme. Keys and gamepad axes work in
// every scheme, so the desktop drives the same way whatever the setting.
//
//   scheme                 steering from                    pedals
//   0 on-screen buttons    "TouchLeft" / "TouchRight" keys  "TouchGas" / "TouchBrake"
//   1 tilt                 device tilt (acceleration x)     "TouchGas" / "TouchBrake"
//   2 steering wheel       "SteeringWheel" axis             "TouchGas" / "TouchBrake"
//   always                 "Horizontal", arrows, A / D      "Vertical", arrows, W / S; Left Shift handbrake
#pragma once

class TouchInput;

namespace physics_impl {

struct DriverInput {
    float throttle = 0;  // 0..1
    float brake = 0;     // 0..1: brakes, or reverses once stopped
    float steer = 0;     // -1 left .. 1 right
    bool handbrake = false;
};

// Tilt (in g along the device's x axis) that gives full lock.
constexpr float kTiltFullLock = 0.45f;
constexpr float kTiltDeadZone = 0.04f;

DriverInput readDriverInput(const TouchInput& in, int scheme);

}  // namespace physics_impl
