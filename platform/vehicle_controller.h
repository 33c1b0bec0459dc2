// The vehicle physics package as the rules see it.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

// One driven vehicle. Fuel: while the engine runs and consumption is on it
// burns fuel at the vehicle's own rate, keeps the level within 0..capacity,
// cuts the fuel input to 0 when the tank is empty, writes the level to
// "FuelRes" on every physics step in which it burns fuel, and a new vehicle
// starts from the stored "FuelRes" (default: its configured level).
class VehicleController : public Component {
public:
    virtual float fuel() const = 0;
    virtual void setFuel(float level) = 0;
    virtual float fuelCapacity() const = 0;
    // The fuel the engine gets, 0..1; 0 or less once the tank ran dry.
    virtual float fuelInput() const = 0;
    virtual float speed() const = 0;
    virtual float maxSpeed() const = 0;
    virtual void startEngine() = 0;
    virtual void killEngine() = 0;
    virtual bool engineRunning() const = 0;
    // Stops all linear and angular motion, then sets position and rotation.
    virtual void transport(Vector3 position, Quaternion rotation) = 0;
};

// The follow camera of the vehicle package.
class VehicleCamera : public Component {
public:
    // The third-person field of view moves within min..max (degrees) with speed.
    virtual void setFovRange(float minFov, float maxFov) = 0;
    virtual float minFov() const = 0;
    virtual float maxFov() const = 0;
};

// Package-wide settings.
class VehicleSettings {
public:
    virtual ~VehicleSettings() = default;
    // 0 on-screen buttons, 1 tilt steering, 2 on-screen steering wheel.
    virtual int mobileControlScheme() const = 0;
    virtual void setMobileControlScheme(int scheme) = 0;
};
