// The driven vehicle on Bullet's raycast vehicle: four suspension rays under
// the chassis body (the RigidBody and colliders on the same object), tuned
// for arcade handling: strong grip scaled by the surface's friction (1
// asphalt, about 0.7 dirt; what the surface is, grass or road, is the ground
// object's tag, see GroundSurface), little body roll, steering that narrows with
// speed, a little downforce, and a car that rights itself when it lies on
// its side or roof and has stopped.
//
// Speeds are world velocity units (metres per second), the same units as a
// RigidBody's velocity: 45 is about 160 km/h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/bullet_world.h"
#include "physics/driver_input.h"
#include "platform/vehicle_controller.h"

class btRaycastVehicle;

namespace physics_impl {

class WheelRays;

enum class DriveWheels { Rear, Front, All };
const EnumInfo& enumInfo(DriveWheels);

class RaycastCar final : public VehicleController, public StepListener {
public:
    RaycastCar();
    ~RaycastCar() override;

    // VehicleController
    float fuel() const override { return fuel_; }
    void setFuel(float level) override;
    float fuelCapacity() const override { return fuelCapacity_; }
    float fuelInput() const override { return fuelInput_; }
    float speed() const override;
    float maxSpeed() const override { return maxSpeed_; }
    void startEngine() override { engineRunning_ = true; }
    void killEngine() override { engineRunning_ = false; }
    bool engineRunning() const override { return engineRunning_; }
    void transport(Vector3 position, Quaternion rotation) override;
    void setInputs(float throttle, float steer, float brake) override;
    void clearInputs() override { overridden_ = false; }
    // Drives with exactly these inputs, handbrake included (a replay), until clearInputs.
    void replayInputs(const DriverInput& in) {
        overridden_ = true;
        override_ = in;
    }
    // Written as each step runs: the tyres and inputs as the wheels push, the hits after the solve.
    VehicleFeel feel() const override { return feel_; }

    // Velocity along the car's forward axis (negative when reversing).
    float forwardSpeed() const;
    // The inputs used in the last step, after the scheme and any override.
    const DriverInput& lastInput() const { return input_; }
    // Wheels touching the ground in the last step.
    int wheelsOnGround() const;
    // Current front-wheel angle in degrees (positive: right).
    float steerAngle() const { return steerDeg_; }
    float engineForce() const { return engineForce_; }
    // The Bullet vehicle once built (benchmarks and tools read its wheels).
    const btRaycastVehicle* bullet() const { return vehicle_.get(); }

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    void beforeStep(float dt) override;
    // Counts the chassis's new hits from the contacts the step solved.
    void afterStep(float dt) override;
    void worldGone() override;

    static void declare(ClassDecl<RaycastCar>& d);
    void check(DataProblems& out) const;

private:
    bool ensureVehicle();
    Vector3 velocity() const;
    void destroyVehicle();
    void fuelChanged();
    void burnFuel(float dt, float demand);
    void keepUpright(float dt);
    void readTyres();

    // Screen data.
    std::vector<Ref<SceneObject>> wheels_;
    float wheelRadius_ = 0.36f;
    float suspensionRest_ = 0.25f;
    float suspensionStiffness_ = 32.0f;
    float suspensionCompression_ = 3.2f;
    float suspensionRelaxation_ = 4.4f;
    float tyreGrip_ = 2.6f;
    float rollInfluence_ = 0.08f;
    float acceleration_ = 8.0f;
    float brakeDeceleration_ = 16.0f;
    float reverseSpeed_ = 12.0f;
    float maxSpeed_ = 45.0f;
    float maxSteerAngle_ = 32.0f;
    float highSpeedSteerAngle_ = 9.0f;
    float steerSpeed_ = 5.0f;
    float downforce_ = 0.5f;
    DriveWheels drive_ = DriveWheels::All;
    bool playerInput_ = true;
    bool autoRight_ = true;
    float fuel_ = 100.0f;
    float fuelCapacity_ = 120.0f;
    bool consumeFuel_ = true;
    float fuelPerSecond_ = 0.4f;
    float idleFuelShare_ = 0.25f;
    bool engineRunning_ = true;

    // Run-time state.
    float fuelInput_ = 1.0f;
    bool overridden_ = false;
    DriverInput override_, input_;
    float steer_ = 0, steerDeg_ = 0, engineForce_ = 0, upsideDownFor_ = 0;
    float demand_ = 0;                 // the engine's share of full drive in the last step
    std::vector<Vector3> wheelLocal_;  // wheel centres at rest, in the car's frame
    BulletWorld* world_ = nullptr;
    std::uint64_t generation_ = 0;
    std::unique_ptr<WheelRays> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    VehicleFeel feel_;
    bool touching_ = false;  // the chassis is in a contact that already counted as a hit
    struct Tuning;
    std::unique_ptr<Tuning> tuning_;
};

}  // namespace physics_impl
