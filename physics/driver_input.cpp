/*
 * Adds up keys, axes and the scheme's own steering source into one set of pedal and steering
 * values. Sources are summed first and clamped last, so left and right held together cancel out
 * and doubled inputs stay within range.
 */
#include "physics/driver_input.h"

#include <cmath>

#include "platform/math.h"
#include "platform/touch_input.h"
#include "platform/vehicle_controller.h"

namespace physics_impl {

DriverInput readDriverInput(const TouchInput& in, int scheme) {
    auto held = [&](std::string_view k) { return in.key(k) ? 1.0f : 0.0f; };
    float steer = in.axis("Horizontal") + held(keys::rightArrow) + held("D") - held(keys::leftArrow) - held("A");
    float vertical = in.axis("Vertical");
    float throttle = std::max(vertical, 0.0f) + held(keys::upArrow) + held("W") + held(vehicle_input::touchGas);
    float brake = std::max(-vertical, 0.0f) + held(keys::downArrow) + held("S") + held(vehicle_input::touchBrake);

    switch (scheme) {
        case VehicleSettings::kButtons:
            steer += held(vehicle_input::touchRight) - held(vehicle_input::touchLeft);
            break;
        case VehicleSettings::kTilt: {
            float x = in.acceleration().x;
            // Subtracting the dead zone lets steering grow from 0 at its edge instead of jumping:
            // a tilt of 0.245 gives (0.245 - 0.04) / 0.41 = 0.5.
            if (std::abs(x) > kTiltDeadZone)
                steer += (x - std::copysign(kTiltDeadZone, x)) / (kTiltFullLock - kTiltDeadZone);
            break;
        }
        case VehicleSettings::kSteeringWheel:
            steer += in.axis(vehicle_input::steeringWheel);
            break;
        default:
            break;
    }
    DriverInput out;
    out.throttle = mathf::clamp01(throttle);
    out.brake = mathf::clamp01(brake);
    out.steer = mathf::clamp(steer, -1.0f, 1.0f);
    out.handbrake = in.key(keys::leftShift);
    return out;
}

}  // namespace physics_impl
