#include "physics/ai_driver.h"

#include <algorithm>
#include <cmath>

#include "physics/raycast_car.h"
#include "platform/game_clock.h"
#include "platform/physics_host.h"
#include "platform/scene_object.h"
#include "platform/services.h"

namespace physics_impl {

namespace {

Vector3 flat(Vector3 v) { return {v.x, 0, v.z}; }

// Degrees to turn from `from` to `to` about the vertical, positive to the right.
float turnAngle(Vector3 from, Vector3 to) {
    float a = std::atan2(to.x, to.z) - std::atan2(from.x, from.z);
    while (a > 3.14159265f) a -= 6.2831853f;
    while (a < -3.14159265f) a += 6.2831853f;
    return a * mathf::radToDeg;
}

// A car length: a pursuer this far ahead still counts as on the tail (side by side, in contact).
constexpr float kAlongside = 4.0f;
// How often a driver with no player in sight looks for one again, seconds.
constexpr float kPlayerSearchInterval = 1.0f;
// The weave fades in and out over this many seconds, so the line never jumps.
constexpr float kWeaveFade = 1.0f;
// How far ahead on its leg a weaving driver aims, metres.
constexpr float kWeaveLookAhead = 12.0f;

}  // namespace

void AIDriver::collectPoints() {
    points_.clear();
    for (auto& w : waypoints)
        if (w) points_.push_back(w);
    if (points_.empty())
        if (SceneObject* p = path.get())
            for (int i = 0; i < p->childCount(); ++i) points_.emplace_back(p->child(i));
}

int AIDriver::firstWaypoint() const {
    // Join the route on the leg nearest the car: a car placed anywhere on it drives on.
    int n = static_cast<int>(points_.size());
    if (n < 2) return 0;
    Vector3 at = flat(gameObject().position());
    int best = 0;
    float bestDistance = Vector3::distance(at, flat(point(0)));
    for (int i = loop ? 0 : 1; i < n; ++i) {
        Vector3 a = flat(point((i + n - 1) % n)), b = flat(point(i));
        Vector3 ab = b - a;
        float t = ab.sqrLength() > 1e-6f ? mathf::clamp01(Vector3::dot(at - a, ab) / ab.sqrLength()) : 0.0f;
        float d = Vector3::distance(at, a + ab * t);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

Vector3 AIDriver::point(int i) const {
    SceneObject* o = points_[static_cast<std::size_t>(i)].get();
    return o ? o->position() : Vector3{};
}

void AIDriver::halt(VehicleController& car) {
    // Brake to a stop, then let go: holding the brake when stopped would reverse.
    float v = 0;
    if (RigidBody* body = body_.get()) v = Vector3::dot(body->velocity(), gameObject().forward());
    car.setInputs(0, 0, v > 0.5f ? 1.0f : 0.0f);
}

void AIDriver::onDisable() {
    if (auto* car = getComponent<VehicleController>()) car->clearInputs();
}

void AIDriver::onPhysicsStep() {
    if (!car_) car_ = Ref<VehicleController>(getComponent<VehicleController>());
    if (!body_) body_ = Ref<RigidBody>(getComponent<RigidBody>());
    VehicleController* car = car_.get();
    if (!car) return;
    if (!started_) {
        collectPoints();
        started_ = true;
        index_ = firstWaypoint();
    }
    std::erase_if(points_, [](const Ref<SceneObject>& r) { return !r; });
    RigidBody* body = body_.get();
    int n = static_cast<int>(points_.size());
    if (n == 0 || finished_ || (body && body->drag() >= giveUpDrag)) {
        // A beaten or finished driver stops evading for good.
        spurtLeft_ = weaveGain_ = 0;
        halt(*car);
        return;
    }
    index_ = std::clamp(index_, 0, n - 1);
    SceneObject& self = gameObject();
    Vector3 pos = self.position();
    if (Vector3::distance(flat(pos), flat(point(index_))) < reachRadius) {
        if (index_ + 1 < n) {
            ++index_;
        } else if (loop) {
            index_ = 0;
            ++laps_;
        } else {
            finished_ = true;
            halt(*car);
            return;
        }
    }

    float dt = services().clock ? services().clock->fixedDeltaTime() : 0.02f;
    Vector3 target = point(index_);
    Vector3 forward = flat(self.forward());
    Vector3 toTarget = flat(target - pos);
    float goal = evade(targetSpeed, dt);
    float angle = turnAngle(forward, flat(aimPoint(target) - pos));
    float steer = mathf::clamp(angle / 25.0f, -1, 1);

    // Slow for the corner at the waypoint ahead, more the closer it comes.
    bool hasNext = index_ + 1 < n || loop;
    if (hasNext) {
        Vector3 after = point((index_ + 1) % n);
        float corner = std::abs(turnAngle(toTarget, flat(after - target)));
        float distance = toTarget.length();
        float nearness = mathf::clamp01(1.0f - (distance - reachRadius) / (goal * 1.5f));
        goal *= 1.0f - cornerSlowdown * std::min(1.0f, corner / 90.0f) * nearness;
    } else {
        goal = std::min(goal, 2.0f + toTarget.length() * 0.8f);
    }
    // Never charge at a waypoint that is behind.
    goal *= 1.0f - 0.6f * std::min(1.0f, std::abs(angle) / 90.0f);

    Vector3 velocity = body ? body->velocity() : Vector3{};
    float v = Vector3::dot(velocity, self.forward());
    float throttle = mathf::clamp01((goal - v) * 0.3f);
    float brake = v > goal + 2.0f ? mathf::clamp01((v - goal) * 0.15f) : 0.0f;
    car->setInputs(throttle, steer, brake);

    bool crawling = body && velocity.length() < 1.0f;
    stuckFor_ = crawling ? stuckFor_ + dt : 0.0f;
    flippedFor_ = self.up().y < 0.3f ? flippedFor_ + dt : 0.0f;
    if (stuckFor_ > stuckSeconds || flippedFor_ > flippedSeconds) Recover();
}

SceneObject* AIDriver::pursuer() {
    SceneObject* p = player_.get();
    if ((!p || !p->activeInHierarchy()) && (playerSearchIn_ -= 1) <= 0) {
        // The chosen car is only known once the level has set up: look again now and then.
        playerSearchIn_ = kPlayerSearchInterval / (services().clock ? services().clock->fixedDeltaTime() : 0.02f);
        p = nullptr;
        if (services().scene)
            for (SceneObject* root : services().scene->roots())
                if ((p = root->findTagged("Player")) && p != &gameObject()) break;
        if (p == &gameObject()) p = nullptr;
        player_ = Ref<SceneObject>(p);
    }
    if (!p || !p->activeInHierarchy()) return nullptr;
    SceneObject& self = gameObject();
    Vector3 d = flat(p->position() - self.position());
    bool close = d.length() < evadeRange && Vector3::dot(d, flat(self.forward()).normalized()) < kAlongside;
    return close ? p : nullptr;
}

float AIDriver::evade(float goal, float dt) {
    if (evadeRange <= 0) return goal;
    bool chased = pursuer() != nullptr;
    if (spurtLeft_ > 0) {
        spurtLeft_ = std::max(0.0f, spurtLeft_ - dt);
    } else if (restLeft_ > 0) {
        restLeft_ = std::max(0.0f, restLeft_ - dt);
    } else if (chased && evadeBoost > 0) {
        spurtLeft_ = evadeSeconds;
        restLeft_ = evadeRest;
        ++spurts_;
    }
    float fade = dt / kWeaveFade;
    weaveGain_ = chased ? std::min(1.0f, weaveGain_ + fade) : std::max(0.0f, weaveGain_ - fade);
    // The swing's clock runs only while it shows, so every weave starts from the middle of the lane.
    weaveClock_ = weaveGain_ > 0 ? weaveClock_ + dt : 0.0f;
    return spurtLeft_ > 0 ? goal * (1.0f + evadeBoost) : goal;
}

Vector3 AIDriver::aimPoint(Vector3 target) const {
    // A driver that can weave always tracks its leg, so after a swing it comes back onto the line itself.
    if (weaveAmplitude <= 0 || weavePeriod <= 0) return target;
    int n = static_cast<int>(points_.size());
    Vector3 pos = gameObject().position();
    Vector3 from = index_ > 0 ? point(index_ - 1) : (loop && n > 1 ? point(n - 1) : pos);
    Vector3 leg = flat(target - from);
    float length = leg.length();
    if (length < 1e-3f) return target;
    Vector3 along = leg * (1.0f / length);
    Vector3 side{along.z, 0, -along.x};
    // A point some way ahead on the leg, never past its waypoint, swung to the side:
    // chasing it keeps the car within the swing of the route.
    float t = std::min(length, Vector3::dot(flat(pos - from), along) + kWeaveLookAhead);
    float swing = weaveAmplitude * weaveGain_ * std::sin(6.2831853f * weaveClock_ / weavePeriod);
    Vector3 aim = from + along * t + side * swing;
    return {aim.x, target.y, aim.z};
}

void AIDriver::Recover() {
    auto* car = getComponent<VehicleController>();
    int n = static_cast<int>(points_.size());
    if (!car || n == 0) return;
    stuckFor_ = flippedFor_ = 0;
    ++recoveries_;
    int to = std::clamp(index_, 0, n - 1);
    int from = to > 0 ? to - 1 : (loop ? n - 1 : 0);
    Vector3 a = point(from), b = point(to);
    Vector3 leg = b - a;
    Vector3 at = a;
    if (leg.sqrLength() > 1e-4f) {
        // The point of the leg nearest the car, short of the waypoint so it can still reach it.
        float t = mathf::clamp01(Vector3::dot(gameObject().position() - a, leg) / leg.sqrLength());
        t = std::min(t, std::max(0.0f, 1.0f - (reachRadius + 2.0f) / leg.length()));
        at = a + leg * t;
    }
    Vector3 dir = flat(leg).sqrLength() > 1e-4f ? flat(leg).normalized() : flat(gameObject().forward());
    car->transport(at + Vector3{0, 1.0f, 0}, Quaternion::lookRotation(dir.sqrLength() > 0 ? dir : Vector3::forward()));
}

void AIDriver::check(DataProblems& out) const {
    if (targetSpeed <= 0) out.push_back({"targetSpeed", "a speed above 0"});
    if (reachRadius <= 0) out.push_back({"reachRadius", "a radius above 0"});
    if (evadeRange < 0) out.push_back({"evadeRange", "a distance of 0 (no evasion) or more"});
    if (evadeBoost < 0 || evadeBoost > 1) out.push_back({"evadeBoost", "a share of the speed from 0 to 1"});
    if (evadeRange > 0 && evadeSeconds <= 0) out.push_back({"evadeSeconds", "a spurt of more than 0 seconds"});
    if (evadeRest < 0) out.push_back({"evadeRest", "a rest of 0 seconds or more"});
    if (weaveAmplitude < 0) out.push_back({"weaveAmplitude", "a swing of 0 (no weaving) or more metres"});
    // A swing as wide as the reach radius could carry the car round a waypoint without passing it.
    if (weaveAmplitude > 0 && weaveAmplitude >= reachRadius)
        out.push_back({"weaveAmplitude", "a swing narrower than reachRadius"});
    if (weaveAmplitude > 0 && weavePeriod <= 0) out.push_back({"weavePeriod", "a period above 0 seconds"});
}

void AIDriver::declare(ClassDecl<AIDriver>& d) {
    d.field("waypoints", &AIDriver::waypoints)
        .field("path", &AIDriver::path)
        .field("targetSpeed", &AIDriver::targetSpeed)
        .field("loop", &AIDriver::loop)
        .field("reachRadius", &AIDriver::reachRadius)
        .field("cornerSlowdown", &AIDriver::cornerSlowdown)
        .field("stuckSeconds", &AIDriver::stuckSeconds)
        .field("flippedSeconds", &AIDriver::flippedSeconds)
        .field("giveUpDrag", &AIDriver::giveUpDrag)
        .field("evadeRange", &AIDriver::evadeRange)
        .field("evadeBoost", &AIDriver::evadeBoost)
        .field("evadeSeconds", &AIDriver::evadeSeconds)
        .field("evadeRest", &AIDriver::evadeRest)
        .field("weaveAmplitude", &AIDriver::weaveAmplitude)
        .field("weavePeriod", &AIDriver::weavePeriod)
        .method("Recover", &AIDriver::Recover)
        .validate(&AIDriver::check);
}

[[maybe_unused]] static const bool registeredAIDriver = registerComponent<AIDriver>("AIDriver");

}  // namespace physics_impl
