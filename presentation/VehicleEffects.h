// What a driven vehicle shows of its driving: tyre smoke while it slides,
// dust while a wheel runs on grass, dirt or sand, exhaust that thickens with the
// throttle, sparks on a hit, and a body that leans in turns and dips when
// braking. It sits on the vehicle beside its VehicleController and plays or
// stops the emitters it names; the body lean is a spring-damper on the
// named body object, run on scaled time so a paused game holds it still.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/math.h"
#include "platform/particle_effect.h"

class SceneObject;
class VehicleController;
class RigidBody;

class VehicleEffects : public Component {
public:
    std::vector<Ref<ParticleEffect>> smoke;  // tyre smoke, one per rear wheel
    std::vector<Ref<ParticleEffect>> dust;   // thrown up by a wheel on loose ground (grass, dirt, sand)
    Ref<ParticleEffect> exhaust;
    Ref<ParticleEffect> sparks;  // one burst per hit
    Ref<SceneObject> body;       // the visible body that leans; its wheel children keep their poses

    float slideSlip = 2.5f;     // sideways speed (m/s) where tyres start to smoke
    float dustSpeed = 3.0f;     // m/s: slower wheels throw no dust
    float sparkImpact = 1.5f;   // velocity change (m/s) of a hit that throws sparks
    float exhaustIdle = 0.3f;   // exhaust rate share with the throttle released
    float rollPerG = 5.0f;      // degrees of body roll per g of sideways acceleration
    float pitchPerG = 3.5f;     // degrees of nose dip per g of braking
    float maxLean = 5.0f;       // degrees, either way
    float leanStiffness = 140;  // spring of the body on its suspension (1/s^2)
    float leanDamping = 13;     // its damper (1/s); below 2 * sqrt(stiffness) it bounces once

    void onStart() override;
    void onPhysicsStep() override;
    void onLateFrame() override;
    void onDisable() override;

    // The body's lean now, degrees: positive roll lifts the right side,
    // positive pitch lowers the nose.
    float roll() const { return roll_; }
    float pitch() const { return pitch_; }
    bool sliding() const { return sliding_; }

    static void declare(ClassDecl<VehicleEffects>& d);
    void check(DataProblems& out) const;

private:
    void updateEmitters();
    void lean(float dt);

    VehicleController* vehicle_ = nullptr;
    Ref<RigidBody> rb_;
    Vector3 lastVelocity_;
    bool haveVelocity_ = false;
    Vector3 accel_;  // smoothed, in the vehicle's frame: x sideways (right), z forward
    float roll_ = 0, rollRate_ = 0, pitch_ = 0, pitchRate_ = 0;
    Vector3 bodyRest_;
    Quaternion bodyRestRot_;
    bool sliding_ = false, dusty_ = false;
    int impactsSeen_ = 0;
};
