// One shipped level played to its end through the Gameplay screen with
// physics, the autoplay's driver at the player's wheel, against bare Bullet
// stepping a copy of the same world with the same inputs, in the same run.
//
// The copy is taken from the game's own Bullet objects at the first recorded
// step: every body of the dynamics world in its order (shapes, masses,
// flags, friction, poses, velocities), the vehicles with their wheels and
// the trigger volumes. The inputs are what the game hands Bullet each step:
// drag, poses and velocities set by code (nitro, respawns), moved static
// and kinematic bodies, each vehicle's wheel commands and chassis force, and
// where each trigger volume stands when it is tested. The timed bare loop
// is Bullet alone: no game code, no lookups, the same step size; a still
// volume is tested, as in the game, only while a moving body's broadphase
// volume reaches it.
//
// The game side is the runtime's fixed step (the rules' onPhysicsStep, the
// physics world with the vehicles, trigger events), timed by the runtime's
// step hooks; its whole frames are reported beside it. The autoplay drives
// the recorded run; the seven timed runs replay its axes frame by frame, as
// a player's input arrives, without the bot's scene lookups between frames.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/car_command.h"
#include "bench/goal.h"
#include "core/SaveData.h"
#include "engine/input_state.h"
#include "physics/bullet_world.h"
#include "physics/raycast_car.h"
#include "physics/rigid_body.h"
#include "physics/wheel_rays.h"
#include "platform/prefs_store.h"
#include "tools/autoplay.h"
#include "tools/headless_host.h"
#include "tools/level_start.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMode = 1;        // takedown
constexpr int kLevelIndex = 9;  // takedown 10: the richest of the shipped levels
constexpr float kStep = 0.02f;

double now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// ------------------------------------------------------------------ the copy of the world

struct BodyState {
    btTransform world, interpolation;
    btVector3 linear, angular;
};

BodyState stateOf(const btRigidBody& b) {
    return {b.getWorldTransform(), b.getInterpolationWorldTransform(), b.getLinearVelocity(), b.getAngularVelocity()};
}

void setState(btRigidBody& b, const BodyState& s) {
    b.setWorldTransform(s.world);
    b.setInterpolationWorldTransform(s.interpolation);
    b.setLinearVelocity(s.linear);
    b.setAngularVelocity(s.angular);
}

bool same(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }
bool same(const btTransform& a, const btTransform& b) {
    return same(&a.getBasis(), &b.getBasis(), sizeof(btMatrix3x3)) &&
           same(&a.getOrigin(), &b.getOrigin(), sizeof(btVector3));
}
bool same(const btVector3& a, const btVector3& b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

struct BodySeed {
    const btCollisionShape* shape = nullptr;
    float mass = 0;
    btVector3 inertia;
    BodyState state;
    int collisionFlags = 0, flags = 0, activation = 0, group = 0, mask = 0;
    float friction = 0, restitution = 0, rollingFriction = 0, spinningFriction = 0;
    float linearDamping = 0, angularDamping = 0, linearSleep = 0, angularSleep = 0;
    float ccdThreshold = 0, ccdRadius = 0, contactThreshold = 0, deactivationTime = 0;
    btVector3 gravity, linearFactor, angularFactor, interpolationLinear, interpolationAngular;
};

struct VehicleSeed {
    int chassis = 0;
    int right = 0, up = 1, forward = 2;
    std::vector<btWheelInfo> wheels;
};

struct TriggerSeed {
    const btCollisionShape* shape = nullptr;
    int collisionFlags = 0;
};

// A triangle mesh's arrays, owned by the copy.
struct MeshCopy {
    std::vector<int> indices;
    std::vector<btScalar> vertices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct WorldSeed {
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<MeshCopy>> meshes;
    std::unordered_map<const btCollisionShape*, btCollisionShape*> copied;
    std::vector<BodySeed> bodies;
    std::vector<VehicleSeed> vehicles;
    std::vector<TriggerSeed> triggers;
    btVector3 gravity;
    btContactSolverInfo solver;
    int contactsAtCopy = 0;
    std::string unsupported;  // a shape kind the copy does not know, if any

    const btCollisionShape* copy(const btCollisionShape* s);
};

template <class T>
btCollisionShape* copyOf(const btCollisionShape* s) {
    return new T(*static_cast<const T*>(s));
}

const btCollisionShape* WorldSeed::copy(const btCollisionShape* s) {
    if (!s) return nullptr;
    if (auto it = copied.find(s); it != copied.end()) return it->second;
    btCollisionShape* out = nullptr;
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            out = copyOf<btBoxShape>(s);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            out = copyOf<btSphereShape>(s);
            break;
        case CAPSULE_SHAPE_PROXYTYPE:
            out = copyOf<btCapsuleShape>(s);
            break;
        case STATIC_PLANE_PROXYTYPE:
            out = copyOf<btStaticPlaneShape>(s);
            break;
        case CONVEX_HULL_SHAPE_PROXYTYPE:
            out = copyOf<btConvexHullShape>(s);
            break;
        case COMPOUND_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCompoundShape*>(s);
            auto* made = new btCompoundShape(c->getDynamicAabbTree() != nullptr, c->getNumChildShapes());
            for (int i = 0; i < c->getNumChildShapes(); ++i)
                made->addChildShape(c->getChildTransform(i), const_cast<btCollisionShape*>(copy(c->getChildShape(i))));
            made->setLocalScaling(c->getLocalScaling());
            made->setMargin(c->getMargin());
            out = made;
            break;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            auto* t = static_cast<const btBvhTriangleMeshShape*>(s);
            const btStridingMeshInterface* mesh = t->getMeshInterface();
            auto m = std::make_unique<MeshCopy>();
            const unsigned char *verts = nullptr, *idx = nullptr;
            int nv = 0, vstride = 0, istride = 0, nf = 0;
            PHY_ScalarType vtype, itype;
            mesh->getLockedReadOnlyVertexIndexBase(&verts, nv, vtype, vstride, &idx, istride, nf, itype, 0);
            if (mesh->getNumSubParts() != 1 || vtype != PHY_FLOAT || itype != PHY_INTEGER) {
                unsupported = "a triangle mesh of another layout";
                return nullptr;
            }
            for (int v = 0; v < nv; ++v) {
                auto* p = reinterpret_cast<const float*>(verts + v * vstride);
                m->vertices.insert(m->vertices.end(), {p[0], p[1], p[2]});
            }
            for (int f = 0; f < nf; ++f) {
                auto* p = reinterpret_cast<const int*>(idx + f * istride);
                m->indices.insert(m->indices.end(), {p[0], p[1], p[2]});
            }
            mesh->unLockReadOnlyVertexBase(0);
            m->array = std::make_unique<btTriangleIndexVertexArray>(
                nf, m->indices.data(), 3 * static_cast<int>(sizeof(int)), nv, m->vertices.data(),
                3 * static_cast<int>(sizeof(btScalar)));
            auto* made = new btBvhTriangleMeshShape(m->array.get(), t->usesQuantizedAabbCompression());
            made->setLocalScaling(t->getLocalScaling());
            made->setMargin(t->getMargin());
            meshes.push_back(std::move(m));
            out = made;
            break;
        }
        default:
            unsupported = std::string("shape kind ") + s->getName();
            return nullptr;
    }
    shapes.emplace_back(out);
    copied[s] = out;
    return out;
}

// Every body, vehicle and trigger volume of the game's world as it stands now.
void takeCopy(WorldSeed& seed, physics_impl::BulletWorld& game, const std::vector<const btRaycastVehicle*>& vehicles) {
    btDiscreteDynamicsWorld& w = game.dynamics();
    seed.gravity = w.getGravity();
    seed.solver = w.getSolverInfo();
    std::unordered_map<const btCollisionObject*, int> index;
    const btCollisionObjectArray& objects = w.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btRigidBody* b = btRigidBody::upcast(objects[i]);
        if (!b) {
            seed.unsupported = "a collision object that is not a rigid body";
            continue;
        }
        BodySeed s;
        s.shape = seed.copy(b->getCollisionShape());
        s.mass = b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f;
        btVector3 inv = b->getInvInertiaDiagLocal();
        s.inertia = btVector3(inv.x() ? 1 / inv.x() : 0, inv.y() ? 1 / inv.y() : 0, inv.z() ? 1 / inv.z() : 0);
        s.state = stateOf(*b);
        s.collisionFlags = b->getCollisionFlags();
        s.flags = b->getFlags();
        s.activation = b->getActivationState();
        s.deactivationTime = b->getDeactivationTime();
        s.group = b->getBroadphaseHandle()->m_collisionFilterGroup;
        s.mask = b->getBroadphaseHandle()->m_collisionFilterMask;
        s.friction = b->getFriction();
        s.restitution = b->getRestitution();
        s.rollingFriction = b->getRollingFriction();
        s.spinningFriction = b->getSpinningFriction();
        s.linearDamping = b->getLinearDamping();
        s.angularDamping = b->getAngularDamping();
        s.linearSleep = b->getLinearSleepingThreshold();
        s.angularSleep = b->getAngularSleepingThreshold();
        s.ccdThreshold = b->getCcdMotionThreshold();
        s.ccdRadius = b->getCcdSweptSphereRadius();
        s.contactThreshold = b->getContactProcessingThreshold();
        s.gravity = b->getGravity();
        s.linearFactor = b->getLinearFactor();
        s.angularFactor = b->getAngularFactor();
        s.interpolationLinear = b->getInterpolationLinearVelocity();
        s.interpolationAngular = b->getInterpolationAngularVelocity();
        index[b] = static_cast<int>(seed.bodies.size());
        seed.bodies.push_back(s);
    }
    for (const btRaycastVehicle* v : vehicles) {
        VehicleSeed s;
        s.chassis = index.at(v->getRigidBody());
        s.right = v->getRightAxis();
        s.up = v->getUpAxis();
        s.forward = v->getForwardAxis();
        for (int i = 0; i < v->getNumWheels(); ++i) {
            s.wheels.push_back(v->getWheelInfo(i));
            s.wheels.back().m_raycastInfo.m_groundObject = nullptr;
        }
        seed.vehicles.push_back(std::move(s));
    }
    for (const btCollisionObject* t : game.triggerVolumes())
        seed.triggers.push_back({seed.copy(t->getCollisionShape()), t->getCollisionFlags()});
    for (int i = 0; i < w.getDispatcher()->getNumManifolds(); ++i)
        seed.contactsAtCopy += w.getDispatcher()->getManifoldByIndexInternal(i)->getNumContacts();
}

// ------------------------------------------------------------------ what the game hands Bullet

struct Override {
    int body;
    BodyState state;
};
// The divisors of a body's velocities this step: 1 + drag * step, as the game applies drag.
struct Drag {
    int body;
    float linear, angular;
};
struct Moved {
    int body;
    btTransform at;
};
using bench::CarCommand;
struct StepRecord {
    std::vector<Drag> drag;
    // Set by code before the vehicles run (teleports, nitro), and by the vehicles' own code after (righting).
    std::vector<Override> before, after;
    std::vector<Moved> moved;  // static and kinematic bodies moved by code
    std::vector<CarCommand> cars;
    std::vector<btTransform> triggers;  // where each volume stood when tested
};

struct Recording {
    WorldSeed seed;
    std::vector<StepRecord> steps;
    std::vector<btVector3> carsEnd;
    std::vector<std::pair<float, float>> axes;  // the player's steering and throttle each frame
    double stepSeconds = 0;     // the game's fixed steps: rules' onPhysicsStep, the physics world, trigger events
    double frameSeconds = 0;    // the game's whole frames: the steps, rules, screens, tasks, the store
    bool worldChanged = false;  // bodies, vehicles or volumes came or went while recording
    bool pressedGo = false;     // the objective's GO released the level's hold
    tools::LevelResult result;
};

// Two listeners around the vehicles: the first sees what code did before
// they run, the last what they asked for; after the step both know the end state.
class Recorder {
public:
    Recorder(physics_impl::BulletWorld& world, Recording& into)
        : out(into), world_(world), first_(*this), last_(*this) {
        world_.addListener(&first_);
    }
    ~Recorder() {
        world_.removeListener(&first_);
        world_.removeListener(&last_);
    }
    // Once the vehicles listen: from the next step on, everything is recorded.
    void arm(std::vector<const btRaycastVehicle*> vehicles) {
        vehicles_ = std::move(vehicles);
        world_.addListener(&last_);
        armed_ = true;
    }
    Recording& out;

private:
    struct First final : physics_impl::StepListener {
        Recorder& r;
        explicit First(Recorder& owner) : r(owner) {}
        void beforeStep(float dt) override { r.before(dt); }
        void afterStep(float) override { r.after(); }
    };
    struct Last final : physics_impl::StepListener {
        Recorder& r;
        explicit Last(Recorder& owner) : r(owner) {}
        void beforeStep(float) override { r.commands(); }
    };

    void before(float dt) {
        if (!armed_) return;
        btDiscreteDynamicsWorld& w = world_.dynamics();
        const btCollisionObjectArray& objects = w.getCollisionObjectArray();
        if (objects_.empty()) {
            takeCopy(out.seed, world_, vehicles_);
            for (int i = 0; i < objects.size(); ++i) objects_.push_back(objects[i]);
            for (const btCollisionObject* t : world_.triggerVolumes()) triggers_.push_back(t);
            for (const BodySeed& b : out.seed.bodies) ends_.push_back(b.state);
            out.steps.emplace_back();
            return;
        }
        if (!sameWorld()) out.worldChanged = true;
        StepRecord step;
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            auto* b = btRigidBody::upcast(const_cast<btCollisionObject*>(objects_[i]));
            if (!b || b->isStaticOrKinematicObject()) continue;
            // The game's drag, computed as the game computes it, so the bare side lands on the same bits.
            BodyState expected = ends_[i];
            Drag d{static_cast<int>(i), 0, 0};
            if (auto* o = world_.objectOf(b))
                if (auto* rb = o->getComponent<physics_impl::Body>()) {
                    if (rb->drag() > 0) expected.linear = expected.linear / (d.linear = 1.0f + rb->drag() * dt);
                    if (rb->angularDrag() > 0)
                        expected.angular = expected.angular / (d.angular = 1.0f + rb->angularDrag() * dt);
                }
            if (d.linear != 0 || d.angular != 0) step.drag.push_back(d);
            BodyState now = stateOf(*b);
            if (!same(now.world, expected.world) || !same(now.interpolation, expected.interpolation) ||
                !same(now.linear, expected.linear) || !same(now.angular, expected.angular))
                step.before.push_back({static_cast<int>(i), now});
            ends_[i].world = now.world;  // what the vehicles start from, to see what they move
        }
        out.steps.push_back(std::move(step));
    }

    void commands() {
        if (!armed_ || out.steps.empty()) return;
        StepRecord& step = out.steps.back();
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            auto* b = btRigidBody::upcast(const_cast<btCollisionObject*>(objects_[i]));
            if (!b) continue;
            if (b->isStaticOrKinematicObject()) {
                if (!same(b->getWorldTransform(), ends_[i].world)) {
                    step.moved.push_back({static_cast<int>(i), b->getWorldTransform()});
                    ends_[i].world = b->getWorldTransform();
                }
            } else if (!same(b->getWorldTransform(), ends_[i].world)) {
                step.after.push_back({static_cast<int>(i), stateOf(*b)});
            }
        }
        for (const btRaycastVehicle* v : vehicles_) step.cars.push_back(bench::readCommand(*v));
    }

    void after() {
        if (!armed_ || objects_.empty()) return;
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (auto* b = btRigidBody::upcast(const_cast<btCollisionObject*>(objects_[i]))) ends_[i] = stateOf(*b);
        for (const btCollisionObject* t : triggers_) out.steps.back().triggers.push_back(t->getWorldTransform());
    }

    bool sameWorld() {
        const btCollisionObjectArray& objects = world_.dynamics().getCollisionObjectArray();
        if (static_cast<std::size_t>(objects.size()) != objects_.size()) return false;
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects[static_cast<int>(i)] != objects_[i]) return false;
        return world_.triggerVolumes() == triggers_;
    }

    physics_impl::BulletWorld& world_;
    bool armed_ = false;
    First first_;
    Last last_;
    std::vector<const btRaycastVehicle*> vehicles_;
    std::vector<const btCollisionObject*> objects_, triggers_;
    std::vector<BodyState> ends_;
};

void collectVehicles(SceneObject& o, std::vector<const btRaycastVehicle*>& out) {
    if (!o.activeInHierarchy()) return;
    if (auto* car = o.getComponent<physics_impl::RaycastCar>())
        if (car->bullet()) out.push_back(car->bullet());
    for (int i = 0; i < o.childCount(); ++i) collectVehicles(*o.child(i), out);
}

// The level from its first steps to its end: the autoplay drives the
// recorded run; the timed runs replay its axes frame by frame, so they play
// the same level without the bot's lookups between frames.
Recording playLevel(const Recording* replay) {
    tools::HostOptions o;
    o.contentDirs = {std::string(THROTTLE_SOURCE_DIR) + "/content"};
    o.console = tools::HostOptions::Console::Quiet;
    tools::HeadlessHost host(o);
    host.prefs().setInt("Mode", kMode);
    host.prefs().setInt("Level", kLevelIndex + 1);
    host.launch();
    SaveData::instance->CurrentLevel = kLevelIndex;
    physics_impl::BulletWorld* world = physics_impl::BulletWorld::current();
    // Only the autoplay's run is recorded: the timed runs carry no listener of the bench.
    Recording out;
    std::optional<Recorder> rec;
    if (!replay) rec.emplace(*world, out);
    host.load("Gameplay");
    // The cars build their Bullet vehicles in their first step.
    for (int i = 0; i < 3; ++i) host.frame(1.0f / 60.0f);
    // The level holds until GO: both runs press it before their first timed frame, time standing still till then.
    out.pressedGo = tools::pressGo(host);
    std::vector<const btRaycastVehicle*> vehicles;
    for (SceneObject* root : host.runtime().world().roots()) collectVehicles(*root, vehicles);
    if (rec) rec->arm(vehicles);
    // The game's own time: its steps, and its whole frames.
    engine::Runtime& rt = host.runtime();
    engine::InputState& in = rt.input();
    double stepStart = 0, frameStart = 0;
    rt.beforeStep = [&] { stepStart = now(); };
    rt.afterStep = [&] { out.stepSeconds += now() - stepStart; };
    rt.afterFrame = [&] { out.frameSeconds += now() - frameStart; };
    if (!replay) {
        rt.beforeFrame = [&] {
            out.axes.push_back({in.axis("Horizontal"), in.axis("Vertical")});
            frameStart = now();
        };
        tools::Autoplay bot(host, {.numbered = 1, .chase = 0, .progress = false});
        out.result = bot.playLevel(kMode, kLevelIndex);
    } else {
        std::size_t frame = 0;
        rt.beforeFrame = [&] {
            in.setAxis("Horizontal", replay->axes[frame].first);
            in.setAxis("Vertical", replay->axes[frame].second);
            ++frame;
            frameStart = now();
        };
        while (frame < replay->axes.size()) host.frame(1.0f / 60.0f);
    }
    rt.beforeStep = rt.afterStep = rt.beforeFrame = rt.afterFrame = nullptr;
    for (const btRaycastVehicle* v : vehicles)
        out.carsEnd.push_back(v->getRigidBody()->getWorldTransform().getOrigin());
    rec.reset();
    return out;
}

// ------------------------------------------------------------------ bare Bullet

struct BareRun {
    double seconds = 0;
    std::size_t steps = 0;
    std::vector<btVector3> carsEnd;
};

// A volume flagged static is not tested against static bodies, as Bullet pairs none of them.
bool still(const btCollisionObject& o) { return o.isStaticObject() && !o.isKinematicObject(); }

struct Touches : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::vector<const btCollisionObject*> hits;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (still(*self) && still(*static_cast<const btCollisionObject*>(proxy->m_clientObject))) return false;
        return ContactResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        hits.push_back(a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject());
        return 0;
    }
};

BareRun runBare(const Recording& rec) {
    const WorldSeed& seed = rec.seed;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(seed.gravity);
    world.getSolverInfo() = seed.solver;
    world.setForceUpdateAllAabbs(false);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (const BodySeed& s : seed.bodies) {
        btRigidBody::btRigidBodyConstructionInfo info(s.mass, nullptr, const_cast<btCollisionShape*>(s.shape),
                                                      s.inertia);
        info.m_startWorldTransform = s.state.world;
        info.m_friction = s.friction;
        info.m_restitution = s.restitution;
        info.m_rollingFriction = s.rollingFriction;
        info.m_spinningFriction = s.spinningFriction;
        info.m_linearDamping = s.linearDamping;
        info.m_angularDamping = s.angularDamping;
        info.m_linearSleepingThreshold = s.linearSleep;
        info.m_angularSleepingThreshold = s.angularSleep;
        auto b = std::make_unique<btRigidBody>(info);
        b->setCollisionFlags(s.collisionFlags);
        b->setFlags(s.flags);
        world.addRigidBody(b.get(), s.group, s.mask);
        b->setGravity(s.gravity);
        b->setLinearFactor(s.linearFactor);
        b->setAngularFactor(s.angularFactor);
        b->setCcdMotionThreshold(s.ccdThreshold);
        b->setCcdSweptSphereRadius(s.ccdRadius);
        b->setContactProcessingThreshold(s.contactThreshold);
        setState(*b, s.state);
        b->setInterpolationLinearVelocity(s.interpolationLinear);
        b->setInterpolationAngularVelocity(s.interpolationAngular);
        b->forceActivationState(s.activation);
        b->setDeactivationTime(s.deactivationTime);
        bodies.push_back(std::move(b));
    }
    std::vector<std::unique_ptr<physics_impl::WheelRays>> rays;
    std::vector<std::unique_ptr<btRaycastVehicle>> cars;
    for (const VehicleSeed& v : seed.vehicles) {
        btRigidBody* chassis = bodies[static_cast<std::size_t>(v.chassis)].get();
        rays.push_back(std::make_unique<physics_impl::WheelRays>(world, *chassis));
        btRaycastVehicle::btVehicleTuning tuning;
        cars.push_back(std::make_unique<btRaycastVehicle>(tuning, chassis, rays.back().get()));
        cars.back()->setCoordinateSystem(v.right, v.up, v.forward);
        for (const btWheelInfo& w : v.wheels) {
            btWheelInfo& added =
                cars.back()->addWheel(w.m_chassisConnectionPointCS, w.m_wheelDirectionCS, w.m_wheelAxleCS,
                                      w.m_suspensionRestLength1, w.m_wheelsRadius, tuning, w.m_bIsFrontWheel);
            added = w;
        }
    }
    std::vector<std::unique_ptr<btGhostObject>> triggers;
    for (const TriggerSeed& t : seed.triggers) {
        triggers.push_back(std::make_unique<btGhostObject>());
        triggers.back()->setCollisionShape(const_cast<btCollisionShape*>(t.shape));
        triggers.back()->setCollisionFlags(t.collisionFlags);
    }
    Touches touches;
    // A still volume only meets bodies that move: it is tested when the broadphase volume of one overlaps it.
    std::vector<const btDbvtProxy*> moving;
    for (auto& b : bodies)
        if (!still(*b)) moving.push_back(static_cast<const btDbvtProxy*>(b->getBroadphaseHandle()));
    // Its bounds are worked out again only when it has moved.
    std::vector<btDbvtVolume> bounds(triggers.size());
    std::vector<bool> placed(triggers.size(), false);
    auto nearMoving = [&](std::size_t i, const btTransform& at) {
        btGhostObject& t = *triggers[i];
        if (!placed[i] || !same(at, t.getWorldTransform())) {
            t.setWorldTransform(at);
            btVector3 lo, hi;
            t.getCollisionShape()->getAabb(at, lo, hi);
            bounds[i] = btDbvtVolume::FromMM(lo, hi);
            placed[i] = true;
        }
        for (const btDbvtProxy* m : moving)
            if (Intersect(m->leaf->volume, bounds[i])) return true;
        return false;
    };

    auto apply = [&](const std::vector<Override>& list) {
        for (const Override& o : list) {
            btRigidBody& b = *bodies[static_cast<std::size_t>(o.body)];
            setState(b, o.state);
            b.activate(true);
        }
    };
    BareRun out;
    auto t0 = Clock::now();
    for (const StepRecord& step : rec.steps) {
        for (const Drag& d : step.drag) {
            btRigidBody& b = *bodies[static_cast<std::size_t>(d.body)];
            if (d.linear != 0) b.setLinearVelocity(b.getLinearVelocity() / d.linear);
            if (d.angular != 0) b.setAngularVelocity(b.getAngularVelocity() / d.angular);
        }
        apply(step.before);
        for (const Moved& m : step.moved) {
            btRigidBody& b = *bodies[static_cast<std::size_t>(m.body)];
            b.setWorldTransform(m.at);
            world.updateSingleAabb(&b);
        }
        for (std::size_t c = 0; c < cars.size() && c < step.cars.size(); ++c)
            bench::replayCommand(*cars[c], *rays[c], step.cars[c], kStep);
        apply(step.after);
        world.stepSimulation(kStep, 0);
        for (std::size_t i = 0; i < triggers.size() && i < step.triggers.size(); ++i) {
            btGhostObject& t = *triggers[i];
            if (still(t)) {
                if (!nearMoving(i, step.triggers[i])) continue;
            } else {
                t.setWorldTransform(step.triggers[i]);
            }
            touches.self = &t;
            touches.hits.clear();
            world.contactTest(&t, touches);
        }
        ++out.steps;
    }
    out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    for (auto& c : cars) out.carsEnd.push_back(c->getRigidBody()->getWorldTransform().getOrigin());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    return out;
}

}  // namespace

THROTTLE_GOAL(physics_shipped_level) {
    Recording recorded = playLevel(nullptr);
    const double steps = static_cast<double>(recorded.steps.size());
    // Best of seven for each side, interleaved, so a busy moment of the shared machine hits both alike.
    double step = 1e9, frame = 1e9, bare = 1e9;
    bool sameRuns = true;
    BareRun replay;
    for (int i = 0; i < 7; ++i) {
        Recording g = playLevel(&recorded);
        step = std::min(step, g.stepSeconds);
        frame = std::min(frame, g.frameSeconds);
        sameRuns = sameRuns && g.carsEnd.size() == recorded.carsEnd.size();
        for (std::size_t c = 0; sameRuns && c < g.carsEnd.size(); ++c)
            sameRuns = same(g.carsEnd[c], recorded.carsEnd[c]);
        replay = runBare(recorded);
        bare = std::min(bare, replay.seconds);
    }
    double apart = 0;
    for (std::size_t i = 0; i < replay.carsEnd.size() && i < recorded.carsEnd.size(); ++i)
        apart = std::max(apart, static_cast<double>((replay.carsEnd[i] - recorded.carsEnd[i]).length()));
    const tools::LevelResult& r = recorded.result;
    std::string level =
        r.name + (r.completed ? " played to its end by the autoplay in " : " not finished by the autoplay in ") +
        fmt(r.seconds) + " s of game time, its axes replayed in the timed runs (" + fmt(steps, 4) + " steps; " +
        std::to_string(recorded.seed.bodies.size()) + " bodies, " + std::to_string(recorded.seed.vehicles.size()) +
        " vehicles, " + std::to_string(recorded.seed.triggers.size()) + " trigger volumes)";
    std::string faults;
    if (!recorded.seed.unsupported.empty()) faults += "; the copy left out " + recorded.seed.unsupported;
    if (recorded.worldChanged) faults += "; bodies came or went while recording, so the copy is not that world";
    if (recorded.seed.contactsAtCopy > 0)
        faults += "; " + std::to_string(recorded.seed.contactsAtCopy) +
                  " contacts at the copy (the bare side starts them cold)";
    if (replay.carsEnd.size() != recorded.carsEnd.size() || recorded.carsEnd.empty())
        faults += "; the bare replay has other cars than the game";
    else if (apart > 0.001)
        faults += "; the bare replay ends " + fmt(apart * 1000) + " mm from the game's cars, so it is no limit";
    if (!r.completed) faults += "; the autoplay did not finish the level";
    if (!recorded.pressedGo) faults += "; the level's objective never offered GO, so its time stood still";
    if (!sameRuns) faults += "; the replayed runs did not end where the autoplay's did";
    double ratio = bare / step, frames = bare / frame;
    reportGoal("physics_shipped_level",
               fmt(ratio) + " of bare Bullet's speed on " + level + ": the game's step " + fmt(step / steps * 1e6) +
                   " us, bare Bullet's " + fmt(bare / steps * 1e6) + " us; whole game frames " + fmt(frames) +
                   " of bare Bullet's speed (" + fmt(frame / steps * 1e6) +
                   " us a step, aim 0.5); the bare replay ends " + fmt(apart * 1000) + " mm from the game's cars" +
                   faults,
               ">= 0.75 for the step, the replay within 1 mm of the game's cars", ratio >= 0.75 && faults.empty());
}
