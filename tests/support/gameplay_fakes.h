// Stand-ins for the vehicle package, physics bodies, animators, the ad
// facade and the physics world, for tests of the level-play rules.
#pragma once

#include <string>
#include <vector>

#include "platform/animator_host.h"
#include "platform/physics_host.h"
#include "platform/scene_object.h"
#include "platform/vehicle_controller.h"
#include "tests/support/fake_ads.h"

// A vehicle whose tank, speed and engine the test sets; with `burnPerSecond`
// it burns fuel on physics steps while the engine runs, as the package does.
class FakeVehicle : public VehicleController {
public:
    float fuel_ = 100, capacity_ = 100, speed_ = 0, maxSpeed_ = 200, burnPerSecond = 0;
    VehicleFeel feel_;  // what the sound and the effects read
    bool engine_ = false;
    int transports = 0;

    float fuel() const override { return fuel_; }
    void setFuel(float level) override { fuel_ = level; }
    float fuelCapacity() const override { return capacity_; }
    float fuelInput() const override { return fuel_ > 0 ? 1.0f : 0.0f; }
    float speed() const override { return speed_; }
    float maxSpeed() const override { return maxSpeed_; }
    void startEngine() override { engine_ = true; }
    void killEngine() override { engine_ = false; }
    bool engineRunning() const override { return engine_; }
    void transport(Vector3 position, Quaternion rotation) override;
    bool inputsTaken = false;  // driven by setInputs rather than the player
    float throttleSet = 0;
    void setInputs(float throttle, float, float) override {
        inputsTaken = true;
        throttleSet = throttle;
    }
    void clearInputs() override { inputsTaken = false; }
    VehicleFeel feel() const override { return feel_; }
    void onPhysicsStep() override;
};

class FakeBody : public RigidBody {
public:
    Vector3 velocity_, angular_;
    float drag_ = 0, angularDrag_ = 0.05f;

    Vector3 velocity() const override { return velocity_; }
    void setVelocity(Vector3 v) override { velocity_ = v; }
    Vector3 angularVelocity() const override { return angular_; }
    void setAngularVelocity(Vector3 v) override { angular_ = v; }
    float drag() const override { return drag_; }
    void setDrag(float d) override { drag_ = d; }
    float angularDrag() const override { return angularDrag_; }
    void setAngularDrag(float d) override { angularDrag_ = d; }
    float mass() const override { return 1000; }
    bool isKinematic() const override { return false; }
};

class FakeCamera : public VehicleCamera {
public:
    float min_ = 45, max_ = 48;
    void setFovRange(float minFov, float maxFov) override { min_ = minFov, max_ = maxFov; }
    float minFov() const override { return min_; }
    float maxFov() const override { return max_; }
};

// Plays from being enabled; the test ends nothing, so it plays on.
class FakeAnimator : public Animator {
public:
    int starts = 0;
    void onEnable() override { ++starts; }
    bool isPlaying() const override { return enabled(); }
};

// A physics world without bodies: the test says which objects touch which
// trigger volumes, and the runtime delivers the contacts after each step.
class FakePhysics : public PhysicsHost {
public:
    // `other` enters `trigger`'s volume at the next step.
    void enter(SceneObject& trigger, SceneObject& other);
    // `other` stays inside `trigger`'s volume on every step until leave().
    void stay(SceneObject& trigger, SceneObject& other);
    void leave();
    int steps = 0;

    void step(float) override { ++steps; }
    void takeContacts(std::vector<TriggerContact>& out) override;

private:
    std::vector<TriggerContact> once_, staying_;
};
