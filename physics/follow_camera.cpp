#include "physics/follow_camera.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "physics/bullet_math.h"
#include "physics/bullet_world.h"
#include "platform/game_clock.h"
#include "platform/scene_object.h"
#include "platform/services.h"

namespace physics_impl {

namespace {

// Share of the remaining way covered in dt at this sharpness, whatever the frame rate.
float blend(float sharpness, float dt) { return 1.0f - std::exp(-sharpness * dt); }

// The camera's own size against walls: a ball, so the near plane never dips into one.
constexpr float kProbeRadius = 0.25f;
// A jump of the car further than this between frames is a teleport (a spawn, a respawn): cut, do not glide.
constexpr float kCutDistance = 15.0f;
// Below this opacity a faded renderer is treated as restored only once it is back to 1.
constexpr float kOpaque = 0.999f;

// The boom meets only what stands still: walls, buildings, poles and the
// ground. Cars and traffic pass through it and are faded instead, so the
// camera does not pump in and out as they go by.
struct StaticSweep : btCollisionWorld::ClosestConvexResultCallback {
    StaticSweep(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o && o->isStaticObject() && o->hasContactResponse();
    }
};

bool isWithin(const SceneObject* o, const SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// The components of `o` and its children (a few levels down) with a float "opacity" field.
void collectFadeable(SceneObject& o, std::vector<Component*>& out, int depth = 0) {
    for (int i = 0; i < o.componentCount(); ++i) {
        Component* c = o.component(i);
        if (BoundField f = bindField(*c, "opacity"); f && f.field->type->kind == ValueKind::Float) out.push_back(c);
    }
    if (depth >= 3) return;
    for (int i = 0; i < o.childCount(); ++i)
        if (SceneObject* c = o.child(i)) collectFadeable(*c, out, depth + 1);
}

float* opacityOf(Component& c) {
    BoundField f = bindField(c, "opacity");
    return f ? static_cast<float*>(f.address) : nullptr;
}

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

void FollowCamera::place(float followBlend, float turnBlend, float returnBlend) {
    SceneObject* t = follow();
    if (!t) return;
    Vector3 fwd = t->forward();
    fwd.y = 0;
    // Keep the last heading when the car points straight up or down.
    if (fwd.sqrLength() > 1e-4f) heading_ = Vector3::lerp(heading_, fwd.normalized(), turnBlend).normalized();
    if (heading_.sqrLength() < 1e-4f) heading_ = Vector3::forward();
    Vector3 desired = t->position() - heading_ * distance + Vector3{0, height, 0};
    free_ = placed_ ? Vector3::lerp(free_, desired, followBlend) : desired;
    placed_ = true;
    lastTarget_ = t->position();

    // The boom from the point the camera looks at out to its free place: it
    // stops short of a wall at once, and lengthens again only gently.
    const Vector3 pivot = t->position() + Vector3{0, lookHeight, 0};
    const Vector3 out = free_ - pivot;
    const float full = out.length();
    Vector3 eye = free_;
    if (full > 1e-3f) {
        const float open = clearLength(pivot, free_);
        const float allowed = open >= full ? full : std::clamp(open - wallMargin, std::min(minDistance, full), full);
        if (allowed < boom_ || returnBlend >= 1.0f)
            boom_ = allowed;
        else
            boom_ += (allowed - boom_) * returnBlend;
        boom_ = std::min(boom_, full);
        eye = pivot + out * (boom_ / full);
        // Pressed in, it rises to look down on the car over its roof rather than sit on it,
        // as far as the way up is clear.
        const float lift = (full - boom_) * riseWhenPressed;
        if (lift > 1e-3f) {
            const Vector3 up{0, lift, 0};
            eye += up * (std::max(0.0f, clearLength(eye, eye + up) - wallMargin) / lift);
        }
    } else {
        boom_ = full;
    }
    SceneObject& self = gameObject();
    self.setPosition(eye);
    self.lookAt(pivot);
}

float FollowCamera::clearLength(Vector3 from, Vector3 to) const {
    const float full = Vector3::distance(from, to);
    BulletWorld* world = BulletWorld::current();
    if (!world || full < 1e-3f) return full;
    btSphereShape probe(kProbeRadius);
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(toBt(from));
    b.setOrigin(toBt(to));
    StaticSweep sweep(a.getOrigin(), b.getOrigin());
    world->dynamics().convexSweepTest(&probe, a, b, sweep);
    return sweep.hasHit() ? sweep.m_closestHitFraction * full : full;
}

void FollowCamera::fadeOccluders(Vector3 eye, Vector3 pivot, float fadeBlend) {
    for (Faded& f : faded_) f.occluding = false;
    BulletWorld* world = BulletWorld::current();
    SceneObject* t = target.get();
    if (world && t) {
        // Two sight lines, to the roof and to the middle of the car: what either crosses hides it.
        std::vector<Component*> found;
        for (Vector3 aim : {pivot, t->position() + Vector3{0, lookHeight * 0.4f, 0}}) {
            btCollisionWorld::AllHitsRayResultCallback ray(toBt(eye), toBt(aim));
            world->dynamics().rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
            for (int i = 0; i < ray.m_collisionObjects.size(); ++i) {
                SceneObject* o = world->objectOf(ray.m_collisionObjects[i]);
                if (!o || isWithin(o, t) || !ray.m_collisionObjects[i]->hasContactResponse()) continue;
                collectFadeable(*o, found);
            }
        }
        for (Component* c : found) {
            auto it = std::find_if(faded_.begin(), faded_.end(), [c](const Faded& f) { return f.renderer.get() == c; });
            if (it == faded_.end()) {
                float* now = opacityOf(*c);
                faded_.push_back({Ref<Component>(c), now ? *now : 1.0f, true});
            } else {
                it->occluding = true;
            }
        }
    }
    for (Faded& f : faded_) {
        const float goal = f.occluding ? occluderOpacity : 1.0f;
        f.opacity += (goal - f.opacity) * fadeBlend;
        if (!f.occluding && f.opacity > kOpaque) f.opacity = 1.0f;
        if (Component* c = f.renderer.get())
            if (float* o = opacityOf(*c)) *o = f.opacity;
    }
    faded_.erase(
        std::remove_if(faded_.begin(), faded_.end(),
                       [](const Faded& f) { return !f.renderer.get() || (!f.occluding && f.opacity >= 1.0f); }),
        faded_.end());
}

void FollowCamera::restoreFaded() {
    for (Faded& f : faded_)
        if (Component* c = f.renderer.get())
            if (float* o = opacityOf(*c)) *o = 1.0f;
    faded_.clear();
}

void FollowCamera::Snap() {
    SceneObject* t = follow();
    if (t) {
        Vector3 fwd = t->forward();
        fwd.y = 0;
        if (fwd.sqrLength() > 1e-4f) heading_ = fwd.normalized();
    }
    placed_ = false;
    place(1.0f, 1.0f, 1.0f);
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
    // A car put somewhere else (its spawn, a respawn) is cut to, even while the game stands still.
    if (SceneObject* t = follow(); t && placed_ && Vector3::distance(t->position(), lastTarget_) > kCutDistance) {
        Snap();
        fadeOccluders(gameObject().position(), t->position() + Vector3{0, lookHeight, 0}, 1.0f);
    }
    if (dt <= 0) return;
    place(blend(followSharpness, dt), blend(turnSharpness, dt), blend(returnSharpness, dt));
    if (SceneObject* t = target.get())
        fadeOccluders(gameObject().position(), t->position() + Vector3{0, lookHeight, 0}, blend(fadeSharpness, dt));
    fieldOfView += (targetFov() - fieldOfView) * blend(fovSharpness, dt);
    if (Component* c = renderCamera_.get())
        if (BoundField f = bindField(*c, "fieldOfView")) *static_cast<float*>(f.address) = fieldOfView;
}

void FollowCamera::onDisable() { restoreFaded(); }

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
        .field("wallMargin", &FollowCamera::wallMargin)
        .field("minDistance", &FollowCamera::minDistance)
        .field("returnSharpness", &FollowCamera::returnSharpness)
        .field("riseWhenPressed", &FollowCamera::riseWhenPressed)
        .field("occluderOpacity", &FollowCamera::occluderOpacity)
        .field("fadeSharpness", &FollowCamera::fadeSharpness)
        .field("minFov", &FollowCamera::minFov_)
        .field("maxFov", &FollowCamera::maxFov_)
        .method("Snap", &FollowCamera::Snap)
        .validate(&FollowCamera::check);
}

// Data refers to this component as "VehicleCamera", not by its class name.
[[maybe_unused]] static const bool registeredFollowCamera = registerComponent<FollowCamera>("VehicleCamera");

}  // namespace physics_impl
