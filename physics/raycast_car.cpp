#include "physics/raycast_car.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "physics/bullet_math.h"
#include "physics/rigid_body.h"
#include "physics/wheel_rays.h"
#include "platform/prefs_store.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/touch_input.h"

namespace physics_impl {

namespace {

constexpr float kGravity = 9.81f;
// Seconds on the side or roof, stopped, before the car rights itself.
constexpr float kRightAfter = 2.5f;
// Velocity changes (m/s) of one step's contacts: above the first a contact is
// a hit; a hit ends when the contact pushes less than the second, so scraping
// along a wall is one hit, not one per step.
constexpr float kHitFloor = 0.6f, kHitOver = 0.15f;
// A tyre's sideways speed (m/s) where a skid mark starts, at least this share
// of its rolling speed (a fast car corners on a small slip angle without
// sliding), and the extra where it is full.
constexpr float kSkidFrom = 1.6f, kSkidAngle = 0.08f, kSkidRange = 3.0f;

// Loose ground under a tyre: the share of the paved grip it keeps, and its
// rolling drag (a deceleration, m/s2 per m/s of speed, with all four wheels
// on it). Six seconds of full throttle from a standstill take the first car
// to about 80 km/h on grass against 110 on the road, and a hard turn skids
// sooner; the collider's own friction scales the grip on top. (A drag or a
// cap that held a car far under its top speed made the circuits' parks a
// trap a chase could not be won from.)
struct Ground {
    float grip = 1, drag = 0;
};
Ground groundOf(GroundSurface s) {
    switch (s) {
        case GroundSurface::Grass:
            return {0.85f, 0.12f};
        case GroundSurface::Dirt:
            return {0.9f, 0.09f};
        case GroundSurface::Sand:
            return {0.75f, 0.24f};
        case GroundSurface::Paved:
            break;
    }
    return {};
}

// The order is front left, front right, rear left, rear right; later code takes `i < 2` to mean a
// front wheel. `i` must be 0 to 3.
Vector3 defaultWheel(int i) {
    static const Vector3 at[4] = {{-0.8f, 0.0f, 1.3f}, {0.8f, 0.0f, 1.3f}, {-0.8f, 0.0f, -1.3f}, {0.8f, 0.0f, -1.3f}};
    return at[i];
}

}  // namespace

struct RaycastCar::Tuning {
    btRaycastVehicle::btVehicleTuning bt;
};

const EnumInfo& enumInfo(DriveWheels) {
    static const EnumInfo e = makeEnumInfo<DriveWheels>(
        "DriveWheels", {{"Rear", DriveWheels::Rear}, {"Front", DriveWheels::Front}, {"All", DriveWheels::All}});
    return e;
}

RaycastCar::RaycastCar() : tuning_(std::make_unique<Tuning>()) {}

RaycastCar::~RaycastCar() {
    if (world_) world_->removeListener(this);
    destroyVehicle();
}

// ------------------------------------------------------------------ lifecycle

void RaycastCar::onCreate() {
    if (PrefsStore* prefs = services().prefs) fuel_ = prefs->getFloat("FuelRes", fuel_);
    fuel_ = mathf::clamp(fuel_, 0.0f, fuelCapacity_);
    fuelInput_ = consumeFuel_ && fuel_ <= 0 ? 0.0f : 1.0f;

    // The wheel objects, where given, place the wheels: their centres at rest.
    std::vector<SceneObject*> found;
    for (auto& w : wheels_)
        if (SceneObject* o = w.get()) found.push_back(o);
    // Without wheel objects in the data, children whose names begin with "Wheel" are taken in
    // child order, so that order has to be the wheel order.
    if (found.empty())
        for (int i = 0; i < gameObject().childCount(); ++i)
            if (SceneObject* c = gameObject().child(i); c && c->name().rfind("Wheel", 0) == 0) found.push_back(c);
    if (wheels_.empty())
        for (SceneObject* o : found) wheels_.emplace_back(o);
    Quaternion inv = gameObject().rotation().inverse();
    Vector3 origin = gameObject().position();
    wheelLocal_.clear();
    // The car gets four wheels in any case: with three objects found, the fourth takes its default
    // place.
    for (std::size_t i = 0; i < 4; ++i)
        wheelLocal_.push_back(i < found.size() ? inv * (found[i]->position() - origin)
                                               : defaultWheel(static_cast<int>(i)));
}

void RaycastCar::onEnable() {
    world_ = BulletWorld::current();
    if (world_) world_->addListener(this);
}

void RaycastCar::onDisable() {
    if (world_) world_->removeListener(this);
    destroyVehicle();
    world_ = nullptr;
}

void RaycastCar::worldGone() {
    // The dynamics world no longer exists: drop the vehicle without touching it.
    world_ = nullptr;
    vehicle_.reset();
    raycaster_.reset();
}

// ------------------------------------------------------------------ the Bullet vehicle

void RaycastCar::destroyVehicle() {
    // The vehicle holds a plain pointer to the raycaster, so it goes first.
    vehicle_.reset();
    raycaster_.reset();
    // No tyres, no step: a vehicle at rest, with the hits it has counted.
    const int impacts = feel_.impacts;
    feel_ = {};
    feel_.impacts = impacts;
    touching_ = false;
}

// Returns true when `vehicle_` fits the body the world has now. The generation number tells a
// rebuilt body from the one the vehicle was made for, whose pointer would be stale. No body, or
// one with infinite mass (inverse mass 0), means no vehicle.
bool RaycastCar::ensureVehicle() {
    if (!world_) return false;
    std::uint64_t gen = 0;
    btRigidBody* chassis = world_->rigidBodyOf(gameObject(), &gen);
    if (!chassis || chassis->getInvMass() == 0) {
        destroyVehicle();
        return false;
    }
    if (vehicle_ && gen == generation_) return true;
    destroyVehicle();
    generation_ = gen;
    Vector3 com;
    if (auto* b = getComponent<Body>()) com = b->centerOfMass();

    btRaycastVehicle::btVehicleTuning& t = tuning_->bt;
    // The suspension values are read only while building, so a later change shows after the next
    // rebuild; grip is set again in each step by beforeStep.
    t.m_suspensionStiffness = suspensionStiffness_;
    t.m_suspensionCompression = suspensionCompression_;
    t.m_suspensionDamping = suspensionRelaxation_;
    t.m_frictionSlip = tyreGrip_;
    // Bullet wants centimetres: a rest length of 0.3 m gives 48 cm of travel.
    t.m_maxSuspensionTravelCm = suspensionRest_ * 100.0f * 1.6f;
    // Hard landings must not bottom out through the force limit.
    t.m_maxSuspensionForce = chassis->getMass() * kGravity * 12.0f;

    raycaster_ = std::make_unique<WheelRays>(world_->dynamics(), *chassis);
    vehicle_ = std::make_unique<btRaycastVehicle>(t, chassis, raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);
    // A sleeping body would not respond to the engine, so the chassis is kept awake.
    chassis->setActivationState(DISABLE_DEACTIVATION);
    for (std::size_t i = 0; i < wheelLocal_.size(); ++i) {
        // Bullet measures from the centre of mass, and the wheel hangs one rest length below its
        // mount. A wheel at height 0, rest length 0.3 and a centre of mass at -0.2 put the mount
        // at 0.5.
        Vector3 top = wheelLocal_[i] + Vector3{0, suspensionRest_, 0} - com;
        btWheelInfo& w = vehicle_->addWheel(toBt(top), btVector3(0, -1, 0), btVector3(-1, 0, 0), suspensionRest_,
                                            wheelRadius_, t, i < 2);
        w.m_rollInfluence = rollInfluence_;
        // Bullet leaves these unset until the wheel's first update, and the
        // traction limit of the first step reads the suspension force.
        w.m_wheelsSuspensionForce = 0;
        w.m_suspensionRelativeVelocity = 0;
        w.m_clippedInvContactDotSuspension = 1;
        w.m_skidInfo = 1;
    }
    return true;
}

// ------------------------------------------------------------------ driving

void RaycastCar::setInputs(float throttle, float steer, float brake) {
    // These values replace the player's in beforeStep for as long as `overridden_` is set.
    overridden_ = true;
    override_.throttle = mathf::clamp01(throttle);
    override_.steer = mathf::clamp(steer, -1.0f, 1.0f);
    override_.brake = mathf::clamp01(brake);
    override_.handbrake = false;
}

Vector3 RaycastCar::velocity() const {
    if (vehicle_) return fromBt(vehicle_->getRigidBody()->getLinearVelocity());
    auto* b = getComponent<Body>();
    return b ? b->velocity() : Vector3{};
}

float RaycastCar::speed() const { return velocity().length(); }

float RaycastCar::forwardSpeed() const { return Vector3::dot(velocity(), gameObject().forward()); }

int RaycastCar::wheelsOnGround() const {
    if (!vehicle_) return 0;
    int n = 0;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) n += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
    return n;
}

// `demand` is the pedal share, 0 to 1. With an idle share of 0.2, half throttle burns 0.2 + 0.8 *
// 0.5 = 0.6 of the full rate. An empty tank zeroes `fuelInput_`, which beforeStep reads right
// after this call, so power ends in the same step.
void RaycastCar::burnFuel(float dt, float demand) {
    if (!consumeFuel_) {
        fuelInput_ = 1.0f;
        return;
    }
    if (engineRunning_ && fuel_ > 0) {
        fuel_ = std::max(0.0f, fuel_ - fuelPerSecond_ * (idleFuelShare_ + (1 - idleFuelShare_) * demand) * dt);
        if (PrefsStore* prefs = services().prefs) prefs->setFloat("FuelRes", fuel_);
    }
    fuelInput_ = fuel_ > 0 ? 1.0f : 0.0f;
}

void RaycastCar::beforeStep(float dt) {
    if (!ensureVehicle()) return;
    btRigidBody* chassis = vehicle_->getRigidBody();
    const TouchInput* in = services().input;
    int scheme = services().vehicles ? services().vehicles->mobileControlScheme() : 0;
    if (overridden_)
        input_ = override_;
    else if (playerInput_ && in)
        input_ = readDriverInput(*in, scheme);
    else
        input_ = DriverInput{};

    float v = Vector3::dot(fromBt(chassis->getLinearVelocity()), gameObject().forward());
    bool reversing = input_.brake > 0 && input_.throttle <= 0 && v < 1.0f;
    burnFuel(dt, reversing ? input_.brake : input_.throttle);
    bool powered = engineRunning_ && fuelInput_ > 0;

    // What each tyre stood on at the last step.
    Ground under[4];
    float rollingDrag = 0;
    const int wheels = std::min(vehicle_->getNumWheels(), 4);
    for (int i = 0; i < wheels; ++i) {
        const auto g = static_cast<std::size_t>(i);
        const btCollisionObject* o = g < raycaster_->grounds.size() ? raycaster_->grounds[g] : nullptr;
        if (const SceneObject* ground = o ? world_->objectOf(o) : nullptr)
            under[i] = groundOf(groundSurfaceOfTag(ground->tag()));
        under[i].grip *= o ? o->getFriction() : 1.0f;
        rollingDrag += under[i].drag * offRoadDrag_ / 4.0f;
    }

    float mass = chassis->getMass();
    float drive = 0, brake = 0;
    if (reversing) {
        if (powered && v > -reverseSpeed_) drive = -input_.brake;
    } else {
        if (powered && v < maxSpeed_) drive = input_.throttle;
        brake = input_.brake;
    }
    // Engine braking when nothing is pressed, so a car coasts to a stop.
    float coast = drive == 0 && brake == 0 ? 0.06f : 0.0f;
    int driven = drive_ == DriveWheels::All ? 4 : 2;
    engineForce_ = drive * mass * acceleration_;
    demand_ = std::abs(drive);
    float brakeImpulse = mass * brakeDeceleration_ * dt / 4.0f;

    float ratio = std::min(1.0f, std::abs(v) / std::max(1.0f, maxSpeed_));
    float lock = maxSteerAngle_ + (highSpeedSteerAngle_ - maxSteerAngle_) * ratio;
    float toward = input_.steer - steer_;
    float stepMax = steerSpeed_ * dt;
    steer_ += std::clamp(toward, -stepMax, stepMax);
    steerDeg_ = steer_ * lock;

    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        bool front = i < 2;
        btWheelInfo& w = vehicle_->getWheelInfo(i);
        const float surface = i < 4 ? under[i].grip : 1.0f;
        w.m_frictionSlip = tyreGrip_ * surface * (input_.handbrake && !front ? 0.45f : 1.0f);
        // Bullet limits only the sideways grip; a tyre also cannot push or brake
        // harder than its load times half its grip, so ice spins and slides.
        float traction = w.m_wheelsSuspensionForce * w.m_frictionSlip * 0.5f;
        bool isDriven = drive_ == DriveWheels::All || (front == (drive_ == DriveWheels::Front));
        float push = isDriven ? engineForce_ / static_cast<float>(driven) : 0.0f;
        vehicle_->applyEngineForce(std::clamp(push, -traction, traction), i);
        float b = std::max(brake, coast);
        if (input_.handbrake && !front) b = 1.0f;
        vehicle_->setBrake(std::min(b * brakeImpulse, traction * dt), i);
        if (front) vehicle_->setSteeringValue(steerDeg_ * mathf::degToRad, i);
    }

    if (rollingDrag > 0) {
        // Against the way the car rolls over the ground, not against its fall.
        btVector3 lin = chassis->getLinearVelocity();
        btVector3 flat(lin.x(), 0, lin.z());
        chassis->applyCentralForce(-flat * (mass * rollingDrag));
    }
    if (wheelsOnGround() > 0 && downforce_ > 0) {
        btVector3 up = chassis->getWorldTransform().getBasis().getColumn(1);
        chassis->applyCentralForce(-up * (mass * kGravity * downforce_ * ratio * ratio));
    }
    // The wheels push the chassis now, before Bullet integrates the step, so
    // what the step reports is the motion that includes them.
    raycaster_->grounds.clear();
    vehicle_->updateVehicle(dt);
    readTyres();
    if (autoRight_) keepUpright(dt);
}

void RaycastCar::readTyres() {
    const btRigidBody* chassis = vehicle_->getRigidBody();
    const Vector3 v = fromBt(chassis->getLinearVelocity()), w = fromBt(chassis->getAngularVelocity());
    const Vector3 com = fromBt(chassis->getCenterOfMassPosition());
    feel_.throttle = input_.throttle;
    feel_.brake = input_.brake;
    feel_.handbrake = input_.handbrake;
    feel_.drive = demand_;
    feel_.lateralSlip = std::abs(Vector3::dot(v, gameObject().right()));
    const float along = std::abs(Vector3::dot(v, gameObject().forward()));
    float friction = 0, tyreSlip = 0;
    int grounded = 0;
    const auto& grounds = raycaster_->grounds;
    for (int i = 0; i < 4; ++i) {
        VehicleFeel::Wheel& out = feel_.wheels[i];
        out = {};
        if (i >= vehicle_->getNumWheels()) continue;
        const btWheelInfo& info = vehicle_->getWheelInfo(i);
        if (!info.m_raycastInfo.m_isInContact) continue;
        out.grounded = true;
        out.contact = fromBt(info.m_raycastInfo.m_contactPointWS);
        out.axle = fromBt(info.m_worldTransform.getBasis().getColumn(0)).normalized();
        // The velocity at the contact point includes the turning about the centre of mass, so a
        // spinning car slips at its wheels even when its centre stands still.
        Vector3 at = v + Vector3::cross(w, out.contact - com);
        const float sideways = std::abs(Vector3::dot(at, out.axle));
        const float rolling = std::sqrt(std::max(0.0f, at.sqrLength() - sideways * sideways));
        // A sideways speed of 3.1 at a rolling speed of 10 is 1.5 past the limit of 1.6, half a
        // skid. At a rolling speed of 40 the limit rises to 3.2 and there is none.
        float skid = (sideways - std::max(kSkidFrom, kSkidAngle * rolling)) / kSkidRange;
        // Locked rear wheels and hard braking at speed lay rubber too, though the
        // tyres here never lock.
        if (input_.handbrake && i >= 2 && along > 2.0f) skid = std::max(skid, 0.8f);
        if (input_.brake > 0.5f && along > 8.0f) skid = std::max(skid, 0.5f * input_.brake);
        out.skid = mathf::clamp01(skid);
        auto g = static_cast<std::size_t>(i);
        const btCollisionObject* under = g < grounds.size() ? grounds[g] : nullptr;
        friction += under ? under->getFriction() : 1.0f;
        if (const SceneObject* ground = under ? world_->objectOf(under) : nullptr)
            out.surface = groundSurfaceOfTag(ground->tag());
        tyreSlip += sideways;
        ++grounded;
    }
    feel_.wheelsOnGround = grounded;
    // The averages cover grounded wheels only; with none, fixed values avoid a division by zero.
    feel_.groundFriction = grounded > 0 ? friction / static_cast<float>(grounded) : 1.0f;
    feel_.tyreSlip = grounded > 0 ? tyreSlip / static_cast<float>(grounded) : 0.0f;
}

// Reads the impulses the solver left in the contact points. Wheels are rays and make no manifolds,
// so what counts here is the car's body touching something, the ground included.
void RaycastCar::afterStep(float) {
    if (!vehicle_ || !world_) return;
    const btRigidBody* chassis = vehicle_->getRigidBody();
    btDispatcher* dispatcher = world_->dynamics().getDispatcher();
    float impulse = 0, strongest = 0, hardestPush = 0;
    Vector3 at;
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
        const btPersistentManifold* pm = dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* other = pm->getBody0() == chassis   ? pm->getBody1()
                                         : pm->getBody1() == chassis ? pm->getBody0()
                                                                     : nullptr;
        // Trigger volumes touch without pushing.
        if (!other || !other->hasContactResponse()) continue;
        // One push is one manifold (the chassis against one other thing); its points share the impulse.
        float push = 0;
        for (int c = 0; c < pm->getNumContacts(); ++c) {
            const btManifoldPoint& p = pm->getContactPoint(c);
            push += p.getAppliedImpulse();
            if (p.getAppliedImpulse() > strongest) {
                strongest = p.getAppliedImpulse();
                at = fromBt(pm->getBody0() == chassis ? p.getPositionWorldOnA() : p.getPositionWorldOnB());
            }
        }
        impulse += push;
        hardestPush = std::max(hardestPush, push);
    }
    feel_.contactImpulse = hardestPush;
    // Impulse divided by mass is a change of speed: 1200 N s on 1200 kg is 1 m/s. Sizes are summed
    // without direction, so pushes from opposite sides do not cancel.
    const float change = chassis->getInvMass() * impulse;
    // Take steps of 1.0, 0.7, 0.3 and 0.1 m/s: the first counts an impact, the second raises its
    // speed to 1.7, the third changes nothing and the fourth ends the hit. The gap between the
    // limits keeps a wavering contact from being counted twice.
    if (!touching_ && change > kHitFloor) {
        touching_ = true;
        ++feel_.impacts;
        feel_.impactSpeed = change;
        feel_.impactPoint = at;
    } else if (touching_ && change >= kHitFloor) {
        // The same hit still pushing hard (a long crash); a car leaning on a wall adds nothing.
        feel_.impactSpeed += change;
    } else if (change < kHitOver) {
        touching_ = false;
    }
}

void RaycastCar::keepUpright(float dt) {
    btRigidBody* chassis = vehicle_->getRigidBody();
    Vector3 up = gameObject().up();
    // An up axis above 0.35 means a tilt of less than about 70 degrees. That, or moving faster
    // than 2 m/s, restarts the wait, so the time on the side must be unbroken.
    if (up.y > 0.35f || chassis->getLinearVelocity().length() > 2.0f) {
        upsideDownFor_ = 0;
        return;
    }
    upsideDownFor_ += dt;
    if (upsideDownFor_ < kRightAfter) return;
    upsideDownFor_ = 0;
    Vector3 fwd = gameObject().forward();
    fwd.y = 0;
    // A car standing on its nose or tail has no level heading to keep.
    if (fwd.sqrLength() < 1e-4f) fwd = Vector3::forward();
    transport(gameObject().position() + Vector3{0, 1.5f, 0}, Quaternion::lookRotation(fwd.normalized()));
}

void RaycastCar::transport(Vector3 position, Quaternion rotation) {
    steer_ = steerDeg_ = 0;
    upsideDownFor_ = 0;
    if (world_) {
        // Matches the vehicle to the current body first, so the wheel reset below acts on the
        // right one; without a movable body `vehicle_` is null and the reset is skipped.
        ensureVehicle();
        world_->teleport(gameObject(), position, rotation, true);
    } else {
        gameObject().setPosition(position);
        gameObject().setRotation(rotation);
    }
    if (auto* b = getComponent<Body>()) {
        b->setVelocity({});
        b->setAngularVelocity({});
    }
    if (vehicle_) {
        vehicle_->resetSuspension();
        // Brings the wheel frames along now, so onFrame does not draw them at the old place until
        // the next step.
        for (int i = 0; i < vehicle_->getNumWheels(); ++i) vehicle_->updateWheelTransform(i, false);
    }
}

// ------------------------------------------------------------------ visuals

void RaycastCar::onFrame() {
    if (!vehicle_) return;
    for (std::size_t i = 0; i < wheels_.size() && static_cast<int>(i) < vehicle_->getNumWheels(); ++i) {
        SceneObject* w = wheels_[i].get();
        if (!w || !w->activeInHierarchy()) continue;
        // Bullet's wheel frame is the chassis frame turned by the steering and the spin.
        const btTransform& t = vehicle_->getWheelInfo(static_cast<int>(i)).m_worldTransform;
        Vector3 centre = fromBt(t.getOrigin());
        Quaternion q = fromBt(t.getRotation());
        // A wheel has no body of its own: nothing in physics reads its pose back.
        w->setPositionAndRotation(centre, q);
    }
}

// ------------------------------------------------------------------ fuel and data

void RaycastCar::setFuel(float level) {
    fuel_ = mathf::clamp(level, 0.0f, fuelCapacity_);
    // Decided at once, so a refilled car has power without waiting for burnFuel.
    fuelInput_ = consumeFuel_ && fuel_ <= 0 ? 0.0f : 1.0f;
}

// Runs after data sets the level or the capacity: cutting the capacity from 60 to 40 with 50 in
// the tank leaves 40.
void RaycastCar::fuelChanged() { setFuel(fuel_); }

void RaycastCar::check(DataProblems& out) const {
    if (fuelCapacity_ <= 0) out.push_back({"fuelCapacity", "a capacity above 0"});
    if (fuel_ < 0 || fuel_ > fuelCapacity_) out.push_back({"fuel", "a level between 0 and fuelCapacity"});
    if (wheelRadius_ <= 0) out.push_back({"wheelRadius", "a radius above 0"});
    if (maxSpeed_ <= 0) out.push_back({"maxSpeed", "a speed above 0"});
    if (!wheels_.empty() && wheels_.size() != 4)
        out.push_back({"wheels", "four wheels (front left, front right, rear left, rear right) or none"});
}

void RaycastCar::declare(ClassDecl<RaycastCar>& d) {
    d.field("wheels", &RaycastCar::wheels_)
        .field("wheelRadius", &RaycastCar::wheelRadius_)
        .field("suspensionRest", &RaycastCar::suspensionRest_)
        .field("suspensionStiffness", &RaycastCar::suspensionStiffness_)
        .field("suspensionCompression", &RaycastCar::suspensionCompression_)
        .field("suspensionRelaxation", &RaycastCar::suspensionRelaxation_)
        .field("tyreGrip", &RaycastCar::tyreGrip_)
        .field("rollInfluence", &RaycastCar::rollInfluence_)
        .field("acceleration", &RaycastCar::acceleration_)
        .field("brakeDeceleration", &RaycastCar::brakeDeceleration_)
        .field("reverseSpeed", &RaycastCar::reverseSpeed_)
        .field("maxSpeed", &RaycastCar::maxSpeed_)
        .field("maxSteerAngle", &RaycastCar::maxSteerAngle_)
        .field("highSpeedSteerAngle", &RaycastCar::highSpeedSteerAngle_)
        .field("steerSpeed", &RaycastCar::steerSpeed_)
        .field("downforce", &RaycastCar::downforce_)
        .field("offRoadDrag", &RaycastCar::offRoadDrag_)
        .field("driveWheels", &RaycastCar::drive_)
        .field("playerInput", &RaycastCar::playerInput_)
        .field("autoRight", &RaycastCar::autoRight_)
        .field("fuel", &RaycastCar::fuel_, &RaycastCar::fuelChanged)
        .field("fuelCapacity", &RaycastCar::fuelCapacity_, &RaycastCar::fuelChanged)
        .field("consumeFuel", &RaycastCar::consumeFuel_)
        .field("fuelPerSecond", &RaycastCar::fuelPerSecond_)
        .field("idleFuelShare", &RaycastCar::idleFuelShare_)
        .field("engineRunning", &RaycastCar::engineRunning_)
        .method("startEngine", &RaycastCar::startEngine)
        .method("killEngine", &RaycastCar::killEngine)
        .validate(&RaycastCar::check);
}

// Data refers to this component as "VehicleController", not by its class name.
[[maybe_unused]] static const bool registeredCar = registerComponent<RaycastCar>("VehicleController");

}  // namespace physics_impl
