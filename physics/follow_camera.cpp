/*
 * Places the camera behind a car and eases it there each late frame. A smoothed level heading is
 * kept between frames, and position, look direction and field of view derive from it, the target
 * and its speed. Placing also finds the target, so it has to run before the field of view is
 * worked out.
 */
#include "physics/follow_camera.h"

#include <cmath>

#include "platform/game_clock.h"
#include "platform/scene_object.h"
#include "platform/services.h"

namespace physics_impl {

namespace {

// Share of the remaining way covered in dt at this sharpness, whatever the frame rate.
float blend(float sharpness, float dt) { return 1.0f - std::exp(-sharpness * dt); }

}  // namespace

// Accepts the limits in either order. The current view is not touched; it eases into the new range
// over the next frames.
void FollowCamera::setFovRange(float lo, float hi) {
    minFov_ = std::min(lo, hi);
    maxFov_ = std::max(lo, hi);
}

// The car found is stored in `target`, so the scene is not searched again while that reference
// resolves.
SceneObject* FollowCamera::follow() {
    if (target) return target.get();
    Scene* scene = services().scene;
    if (!scene) return nullptr;
    SceneObject* first = nullptr;
    for (VehicleController* v : scene->findObjectsOfType<VehicleController>()) {
        if (v->gameObject().tag() == "Player") {
            target = Ref<SceneObject>(&v->gameObject());
            return target.get();
        }
        if (!first) first = &v->gameObject();
    }
    target = Ref<SceneObject>(first);
    return first;
}

// Without a car or a top speed the ratio is 0, the narrow end. In a range of 45 to 48, half of top
// speed gives 46.5.
float FollowCamera::targetFov() const {
    SceneObject* t = target.get();
    auto* car = t ? t->getComponent<VehicleController>() : nullptr;
    float ratio = car && car->maxSpeed() > 0 ? mathf::clamp01(car->speed() / car->maxSpeed()) : 0.0f;
    return minFov_ + (maxFov_ - minFov_) * ratio;
}

void FollowCamera::place(float followBlend, float turnBlend) {
    SceneObject* t = follow();
    if (!t) return;
    Vector3 fwd = t->forward();
    fwd.y = 0;
    // Keep the last heading when the car points straight up or down.
    if (fwd.sqrLength() > 1e-4f) heading_ = Vector3::lerp(heading_, fwd.normalized(), turnBlend).normalized();
    // Blending two opposite headings can cancel to nothing, and a zero heading would put the
    // camera right above the car.
    if (heading_.sqrLength() < 1e-4f) heading_ = Vector3::forward();
    Vector3 desired = t->position() - heading_ * distance + Vector3{0, height, 0};
    SceneObject& self = gameObject();
    self.setPosition(Vector3::lerp(self.position(), desired, followBlend));
    self.lookAt(t->position() + Vector3{0, lookHeight, 0});
}

void FollowCamera::Snap() {
    SceneObject* t = follow();
    if (t) {
        Vector3 fwd = t->forward();
        fwd.y = 0;
        if (fwd.sqrLength() > 1e-4f) heading_ = fwd.normalized();
    }
    // A blend of 1 covers the whole way at once, with no easing.
    place(1.0f, 1.0f);
    fieldOfView = targetFov();
}

void FollowCamera::onStart() {
    // A render camera on the same object takes its view from here.
    for (int i = 0; i < gameObject().componentCount(); ++i) {
        Component* c = gameObject().component(i);
        if (c == this) continue;
        BoundField f = bindField(*c, "fieldOfView");
        // The type is tested because onLateFrame writes through a float pointer.
        if (f && f.field->type->kind == ValueKind::Float) {
            renderCamera_ = Ref<Component>(c);
            break;
        }
    }
    Snap();
}

void FollowCamera::onLateFrame() {
    float dt = services().clock ? services().clock->deltaTime() : 0.0f;
    if (dt <= 0) return;
    // Sharpness 6 at 1/60 s covers 1 - e^-0.1, about 9.5% of the remaining way.
    place(blend(followSharpness, dt), blend(turnSharpness, dt));
    fieldOfView += (targetFov() - fieldOfView) * blend(fovSharpness, dt);
    // Looked up again each frame, since the other component may have been removed.
    if (Component* c = renderCamera_.get())
        if (BoundField f = bindField(*c, "fieldOfView")) *static_cast<float*>(f.address) = fieldOfView;
}

void FollowCamera::check(DataProblems& out) const {
    if (distance < 0) out.push_back({"distance", "a distance of 0 or more"});
    if (minFov_ <= 0 || maxFov_ >= 180 || minFov_ > maxFov_)
        out.push_back({"minFov", "0 < minFov <= maxFov < 180 degrees"});
}

void FollowCamera::declare(ClassDecl<FollowCamera>& d) {
    d.field("target", &FollowCamera::target)
        .field("distance", &FollowCamera::distance)
        .field("height", &FollowCamera::height)
        .field("lookHeight", &FollowCamera::lookHeight)
        .field("followSharpness", &FollowCamera::followSharpness)
        .field("turnSharpness", &FollowCamera::turnSharpness)
        .field("fovSharpness", &FollowCamera::fovSharpness)
        .field("fieldOfView", &FollowCamera::fieldOfView)
        .field("minFov", &FollowCamera::minFov_)
        .field("maxFov", &FollowCamera::maxFov_)
        .method("Snap", &FollowCamera::Snap)
        .validate(&FollowCamera::check);
}

// Data refers to this component as "VehicleCamera", not by its class name.
[[maybe_unused]] static const bool registeredFollowCamera = registerComponent<FollowCamera>("VehicleCamera");

}  // namespace physics_impl
