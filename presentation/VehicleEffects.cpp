#include "presentation/VehicleEffects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/game_clock.h"
#include "platform/physics_host.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/vehicle_controller.h"

namespace {

constexpr float kG = 9.81f;
// Smoothing of the measured acceleration (s): one physics step alone is too
// jumpy to lean a body on.
constexpr float kAccelSmoothing = 0.08f;
// A teleport or a wall reads as an enormous acceleration; the body only ever
// feels this much of it (in g).
constexpr float kMaxFeltG = 2.5f;
// Smoke keeps going until the slide has eased to this share of its start.
constexpr float kSlideRelease = 0.7f;
// A handbrake turn smokes from this speed (m/s) whatever the slip.
constexpr float kHandbrakeSmoke = 3.0f;

void playIf(ParticleEffect* e, bool on) {
    if (!e) return;
    if (on && !e->isPlaying()) e->play();
    if (!on && e->isPlaying()) e->stop();
}

}  // namespace

void VehicleEffects::onStart() {
    vehicle_ = getComponent<VehicleController>();
    rb_ = getComponent<RigidBody>();
    if (SceneObject* b = body.get()) {
        bodyRest_ = b->localPosition();
        bodyRestRot_ = b->localRotation();
    }
    for (auto& e : smoke) playIf(e.get(), false);
    for (auto& e : dust) playIf(e.get(), false);
}

void VehicleEffects::onDisable() {
    for (auto& e : smoke) playIf(e.get(), false);
    for (auto& e : dust) playIf(e.get(), false);
    sliding_ = dusty_ = false;
}

void VehicleEffects::onPhysicsStep() {
    RigidBody* rb = rb_.get();
    const float dt = services().clock->deltaTime();
    if (!rb || dt <= 0) return;
    const Vector3 v = rb->velocity();
    if (!haveVelocity_) {
        lastVelocity_ = v;
        haveVelocity_ = true;
        return;
    }
    // Put back on the road (a respawn stops the car dead): it stands level again, no lurch.
    if (v.sqrLength() == 0 && lastVelocity_.sqrLength() > 1.0f) {
        lastVelocity_ = v;
        accel_ = {};
        roll_ = rollRate_ = pitch_ = pitchRate_ = 0;
        return;
    }
    Vector3 a = (v - lastVelocity_) * (1.0f / dt);
    lastVelocity_ = v;
    const SceneObject& o = gameObject();
    Vector3 local{Vector3::dot(a, o.right()), 0, Vector3::dot(a, o.forward())};
    const float cap = kMaxFeltG * kG;
    local.x = std::clamp(local.x, -cap, cap);
    local.z = std::clamp(local.z, -cap, cap);
    accel_ = accel_ + (local - accel_) * (1.0f - std::exp(-dt / kAccelSmoothing));
}

void VehicleEffects::onLateFrame() {
    updateEmitters();
    lean(services().clock->deltaTime());
}

void VehicleEffects::updateEmitters() {
    if (!vehicle_) return;
    const VehicleFeel f = vehicle_->feel();
    const float speed = vehicle_->speed();
    const bool grounded = f.wheelsOnGround >= 2;
    const bool handbrakeTurn = f.handbrake && speed > kHandbrakeSmoke;
    if (!grounded)
        sliding_ = false;
    else if (f.lateralSlip > slideSlip || handbrakeTurn)
        sliding_ = true;
    else if (f.lateralSlip < slideSlip * kSlideRelease)
        sliding_ = false;
    const float slideShare = std::clamp(f.lateralSlip / (2.0f * std::max(0.1f, slideSlip)), 0.35f, 1.0f);
    for (auto& r : smoke)
        if (ParticleEffect* e = r.get()) {
            e->setRateScale(handbrakeTurn ? 1.0f : slideShare);
            playIf(e, sliding_);
        }

    bool offRoad = false;
    for (const VehicleFeel::Wheel& w : f.wheels) offRoad = offRoad || (w.grounded && isLooseGround(w.surface));
    dusty_ = grounded && offRoad && speed > dustSpeed;
    for (auto& r : dust)
        if (ParticleEffect* e = r.get()) {
            e->setRateScale(std::clamp(speed / 20.0f, 0.3f, 1.0f));
            playIf(e, dusty_);
        }

    if (ParticleEffect* e = exhaust.get()) {
        e->setRateScale(exhaustIdle + (1.0f - exhaustIdle) * std::clamp(f.throttle, 0.0f, 1.0f));
        playIf(e, vehicle_->engineRunning());
    }

    if (f.impacts != impactsSeen_) {
        impactsSeen_ = f.impacts;
        if (ParticleEffect* e = sparks.get(); e && f.impactSpeed >= sparkImpact) {
            // The burst flies from where the chassis was struck.
            e->gameObject().setPosition(f.impactPoint);
            e->play();
        }
    }
}

void VehicleEffects::lean(float dt) {
    SceneObject* b = body.get();
    if (!b || dt <= 0) return;
    // Positive roll lifts the right side: a right turn pulls the body out to the left.
    const float targetRoll = std::clamp(accel_.x / kG * rollPerG, -maxLean, maxLean);
    // Braking (acceleration backwards) dips the nose; pulling away squats it.
    const float targetPitch = std::clamp(-accel_.z / kG * pitchPerG, -maxLean, maxLean);
    // Semi-implicit steps of at most a 60th of a second keep the spring stable in long frames.
    for (float left = dt; left > 1e-6f;) {
        const float h = std::min(left, 1.0f / 60.0f);
        rollRate_ += (leanStiffness * (targetRoll - roll_) - leanDamping * rollRate_) * h;
        pitchRate_ += (leanStiffness * (targetPitch - pitch_) - leanDamping * pitchRate_) * h;
        roll_ += rollRate_ * h;
        pitch_ += pitchRate_ * h;
        left -= h;
    }
    roll_ = std::clamp(roll_, -maxLean, maxLean);
    pitch_ = std::clamp(pitch_, -maxLean, maxLean);

    // The wheels hang from the body in the hierarchy but stand on the road:
    // they keep the world pose the vehicle gave them.
    struct Kept {
        SceneObject* o;
        Vector3 p;
        Quaternion q;
    };
    Kept kept[8];
    int n = 0;
    for (int i = 0; i < b->childCount() && n < 8; ++i)
        if (SceneObject* c = b->child(i); c && c->name().rfind("Wheel", 0) == 0)
            kept[n++] = {c, c->position(), c->rotation()};

    // The body turns about a point at axle height, not about its floor.
    const Vector3 pivot{0, 0.45f, 0};
    const Quaternion tilt =
        Quaternion::angleAxis(pitch_, Vector3::right()) * Quaternion::angleAxis(roll_, Vector3::forward());
    b->setLocalRotation(bodyRestRot_ * tilt);
    b->setLocalPosition(bodyRest_ + pivot - tilt * pivot);
    for (int i = 0; i < n; ++i) {
        kept[i].o->setPosition(kept[i].p);
        kept[i].o->setRotation(kept[i].q);
    }
}

void VehicleEffects::check(DataProblems& out) const {
    if (maxLean < 0) out.push_back({"maxLean", "an angle of 0 or more"});
    if (leanStiffness <= 0) out.push_back({"leanStiffness", "a stiffness above 0"});
    if (leanDamping < 0) out.push_back({"leanDamping", "a damping of 0 or more"});
}

void VehicleEffects::declare(ClassDecl<VehicleEffects>& d) {
    d.field("smoke", &VehicleEffects::smoke)
        .field("dust", &VehicleEffects::dust)
        .field("exhaust", &VehicleEffects::exhaust)
        .field("sparks", &VehicleEffects::sparks)
        .field("body", &VehicleEffects::body)
        .field("slideSlip", &VehicleEffects::slideSlip)
        .field("dustSpeed", &VehicleEffects::dustSpeed)
        .field("sparkImpact", &VehicleEffects::sparkImpact)
        .field("exhaustIdle", &VehicleEffects::exhaustIdle)
        .field("rollPerG", &VehicleEffects::rollPerG)
        .field("pitchPerG", &VehicleEffects::pitchPerG)
        .field("maxLean", &VehicleEffects::maxLean)
        .field("leanStiffness", &VehicleEffects::leanStiffness)
        .field("leanDamping", &VehicleEffects::leanDamping)
        .validate(&VehicleEffects::check);
}

THROTTLE_COMPONENT(VehicleEffects)
