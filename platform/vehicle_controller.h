// The vehicle physics package as the rules see it.
#pragma once

#include <string_view>

#include "platform/component.h"
#include "platform/math.h"

// What a tyre stands on. Levels say it with the tag of the object whose
// collider is the ground: "Grass", "Dirt" or "Sand" is loose ground that
// throws dust; any other ground (untagged, a road) is paved.
enum class GroundSurface { Paved, Grass, Dirt, Sand };

// The surface a ground object's tag names.
inline GroundSurface groundSurfaceOfTag(std::string_view tag) {
    if (tag == "Grass") return GroundSurface::Grass;
    if (tag == "Dirt") return GroundSurface::Dirt;
    if (tag == "Sand") return GroundSurface::Sand;
    return GroundSurface::Paved;
}

// Off the paved road: the ground throws dust.
inline bool isLooseGround(GroundSurface s) { return s != GroundSurface::Paved; }

// How a vehicle is moving on its tyres, for what shows and sounds it (tyre
// smoke, dust, sparks, skid marks, the engine note, the screech, crashes).
// Read once per frame; values are of the last physics step.
struct VehicleFeel {
    float throttle = 0, brake = 0;  // the inputs used, 0..1
    bool handbrake = false;
    float drive = 0;           // the engine's share of full power it was asked for, 0..1 (reversing too; 0 dead)
    float lateralSlip = 0;     // sideways speed of the chassis, m/s (never negative)
    float tyreSlip = 0;        // mean sideways speed of the tyres on the ground, m/s (0 in the air)
    float groundFriction = 1;  // mean friction under the wheels on the ground; 1 when none is
    int wheelsOnGround = 0;
    // Hits so far: each new contact of the chassis with something solid counts
    // once, however many steps it lasts. A test of "a new hit" is a change of this.
    int impacts = 0;
    float impactSpeed = 0;  // the velocity change of the latest hit, m/s (its impulse over the mass)
    Vector3 impactPoint;    // where the latest hit pushed hardest (world)
    // The hardest push of one solid thing on the chassis in the last step, N s
    // (0: touching nothing); it stays up while the car presses on.
    float contactImpulse = 0;
    struct Wheel {
        bool grounded = false;
        Vector3 contact;                               // where the tyre touches the ground (world)
        Vector3 axle;                                  // the wheel's axle direction (world), across a skid mark
        float skid = 0;                                // 0 rolling with grip .. 1 sliding fully
        GroundSurface surface = GroundSurface::Paved;  // what it stands on; Paved in the air
    };
    Wheel wheels[4];  // front left, front right, rear left, rear right
};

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
    // Drives with these inputs instead of the player's (AI drivers, the bot):
    // throttle 0..1, steer -1 (left)..1 (right), brake 0..1; braking while
    // stopped reverses, as the player's brake does. Kept until clearInputs.
    virtual void setInputs(float throttle, float steer, float brake) = 0;
    // Back to the player's input under the global control scheme.
    virtual void clearInputs() = 0;
    // The tyres, inputs and hits of the last physics step, as one snapshot:
    // read it once per frame.
    virtual VehicleFeel feel() const = 0;
};

// Input names the vehicle reads, besides "Horizontal"/"Vertical", the arrow
// keys, W A S D and Left Shift (handbrake). The host sets these from the
// on-screen controls it draws for the current scheme.
namespace vehicle_input {
constexpr std::string_view touchLeft = "TouchLeft";          // key: steer-left button (scheme 0)
constexpr std::string_view touchRight = "TouchRight";        // key: steer-right button (scheme 0)
constexpr std::string_view touchGas = "TouchGas";            // key: accelerator pedal (every scheme)
constexpr std::string_view touchBrake = "TouchBrake";        // key: brake and reverse pedal (every scheme)
constexpr std::string_view steeringWheel = "SteeringWheel";  // axis -1..1: on-screen wheel (scheme 2)
}  // namespace vehicle_input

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
    static constexpr int kButtons = 0, kTilt = 1, kSteeringWheel = 2;
    virtual int mobileControlScheme() const = 0;
    virtual void setMobileControlScheme(int scheme) = 0;
};
