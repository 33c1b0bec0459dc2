// The headless game (runtime, components, physics) driving one player car,
// three AI cars and 200 static props for one minute of game time, against
// bare Bullet stepping the same world with the same wheel commands, in the
// same run. Bare Bullet is the limit; the game's own work on top of it
// (lifecycle, input schemes, AI, fuel, pose write-back, trigger queries)
// should cost at most a third of it.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/car_command.h"
#include "bench/goal.h"
#include "bench/physics_scene.h"
#include "engine/runtime.h"
#include "physics/bullet_math.h"
#include "physics/bullet_world.h"
#include "physics/wheel_rays.h"
#include "platform/process_state.h"
#include "services/headless.h"
#include "services/log.h"
#include "services/memory_prefs.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kGameSeconds = 60.0f;
constexpr float kStep = 0.02f;

// What one car's wheels were told in one step, and the chassis force beside them.
using bench::CarCommand;
using StepCommands = std::vector<CarCommand>;

// Reads every car's wheel commands after the cars have set them, before Bullet steps.
class Recorder final : public physics_impl::StepListener {
public:
    std::vector<physics_impl::RaycastCar*> cars;
    std::vector<StepCommands> steps;
    void beforeStep(float) override {
        StepCommands now;
        for (auto* c : cars) {
            const btRaycastVehicle* v = c->bullet();
            now.push_back(v ? bench::readCommand(*v) : CarCommand{});
        }
        steps.push_back(std::move(now));
    }
};

struct GameRun {
    double seconds = 0;
    std::uint64_t hash = 0;
    std::vector<StepCommands> commands;
    std::vector<btTransform> startPoses;
    std::vector<btVector3> endPoses;
    std::vector<std::vector<btWheelInfo>> wheels;
};

GameRun runGame(bool record) {
    services_impl::MemoryPrefs prefs;
    services_impl::RecordingAudio audio;
    services_impl::ControlScheme scheme;
    services_impl::Log log;
    Services adapters;
    adapters.prefs = &prefs;
    adapters.audio = &audio;
    adapters.vehicles = &scheme;
    adapters.log = &log;
    ProcessState::resetAll();
    GameRun out;
    {
        engine::Runtime rt(adapters);
        physics_impl::BulletWorld physics;
        rt.setPhysics(&physics);
        auto scene = physics_scene::build(rt.world());
        rt.world().activateBuilt(scene.roots);
        std::vector<engine::Object*> cars = scene.ai;
        cars.push_back(scene.player);
        for (auto* c : cars) out.startPoses.push_back(physics_impl::toBt(c->position(), c->rotation()));
        Recorder rec;
        for (auto* c : cars) rec.cars.push_back(c->getComponent<physics_impl::RaycastCar>());
        if (record) physics.addListener(&rec);
        rt.beforeFrame = [&] { physics_scene::drivePlayer(rt.input(), rt.clock().time()); };
        auto t0 = Clock::now();
        // Frames at a display's 60 per second: 3600 frames around the 3000 physics steps.
        rt.run(kGameSeconds, 60.0f);
        out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        out.hash = physics_scene::poseHash(scene);
        for (auto* c : cars)
            out.endPoses.push_back(physics_impl::toBt(c->position(), Quaternion::identity()).getOrigin());
        physics.removeListener(&rec);
        out.commands = std::move(rec.steps);
        for (auto* c : rec.cars) {
            std::vector<btWheelInfo> w;
            if (const btRaycastVehicle* v = c->bullet())
                for (int i = 0; i < v->getNumWheels(); ++i) w.push_back(v->getWheelInfo(i));
            out.wheels.push_back(std::move(w));
        }
        rt.world().destroyAll();
    }
    ProcessState::resetAll();
    return out;
}

// The same world straight on Bullet: shapes, bodies and vehicles as the game builds them.
// `endPoses` (optional) receives where the cars' bodies end.
double runBare(const GameRun& game, std::vector<btVector3>* endPoses = nullptr) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    auto add = [&](btCollisionShape* shape, float mass, const btTransform& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_friction = 1.0f;  // as the game's default collider
        info.m_startWorldTransform = at;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    };
    // The static pieces where the scene puts them, with the very shapes the game builds.
    std::vector<physics_impl::BuiltShape> built;
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    {
        ProcessState::resetAll();
        services_impl::MemoryPrefs prefs;
        Services adapters;
        adapters.prefs = &prefs;
        engine::Runtime rt(adapters);
        auto scene = physics_scene::build(rt.world());
        for (engine::Object* o : scene.statics) {
            auto* c = o->getComponent<physics_impl::Collider>();
            built.push_back(c->build({1, 1, 1}, false));
            btCollisionShape* shape = built.back().shape.get();
            if (c->center != Vector3{}) {
                compounds.push_back(std::make_unique<btCompoundShape>(false, 1));
                compounds.back()->addChildShape(physics_impl::toBt(c->center, Quaternion::identity()), shape);
                shape = compounds.back().get();
            }
            btRigidBody* body = add(shape, 0, physics_impl::toBt(o->position(), o->rotation()));
            body->setFriction(c->friction);
        }
    }
    ProcessState::resetAll();

    auto chassisBox = std::make_unique<btBoxShape>(btVector3(0.9f, 0.35f, 2.1f));
    auto chassis = std::make_unique<btCompoundShape>(false, 1);
    btTransform local;
    local.setIdentity();
    local.setOrigin(btVector3(0, 0.45f, 0));
    chassis->addChildShape(local, chassisBox.get());
    std::vector<std::unique_ptr<physics_impl::WheelRays>> rays;
    std::vector<std::unique_ptr<btRaycastVehicle>> cars;
    for (std::size_t c = 0; c < game.startPoses.size(); ++c) {
        btRigidBody* body = add(chassis.get(), 1200, game.startPoses[c]);
        body->setActivationState(DISABLE_DEACTIVATION);
        rays.push_back(std::make_unique<physics_impl::WheelRays>(world, *body));
        btRaycastVehicle::btVehicleTuning tuning;
        cars.push_back(std::make_unique<btRaycastVehicle>(tuning, body, rays.back().get()));
        cars.back()->setCoordinateSystem(0, 1, 2);
        for (const btWheelInfo& w : game.wheels[c]) {
            tuning.m_suspensionStiffness = w.m_suspensionStiffness;
            tuning.m_suspensionCompression = w.m_wheelsDampingCompression;
            tuning.m_suspensionDamping = w.m_wheelsDampingRelaxation;
            tuning.m_frictionSlip = w.m_frictionSlip;
            tuning.m_maxSuspensionTravelCm = w.m_maxSuspensionTravelCm;
            tuning.m_maxSuspensionForce = w.m_maxSuspensionForce;
            btWheelInfo& added =
                cars.back()->addWheel(w.m_chassisConnectionPointCS, w.m_wheelDirectionCS, w.m_wheelAxleCS,
                                      w.m_suspensionRestLength1, w.m_wheelsRadius, tuning, w.m_bIsFrontWheel);
            added.m_rollInfluence = w.m_rollInfluence;
        }
    }

    // The cars' bodies keep the game's default angular drag, applied as the game does.
    const float angularDrag = 1.0f / (1.0f + 0.05f * kStep);
    auto t0 = Clock::now();
    for (const StepCommands& step : game.commands) {
        for (auto& car : cars)
            car->getRigidBody()->setAngularVelocity(car->getRigidBody()->getAngularVelocity() * angularDrag);
        for (std::size_t c = 0; c < cars.size() && c < step.size(); ++c)
            bench::replayCommand(*cars[c], *rays[c], step[c], kStep);
        world.stepSimulation(kStep, 0);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (endPoses) {
        endPoses->clear();
        for (auto& c : cars) endPoses->push_back(c->getRigidBody()->getWorldTransform().getOrigin());
    }
    for (auto& b : bodies) world.removeRigidBody(b.get());
    return seconds;
}

}  // namespace

THROTTLE_GOAL(physics_game_speed) {
    GameRun recorded = runGame(true);
    // Best of seven for each side, interleaved, so a busy moment of the shared machine hits both alike.
    double game = 1e9, bare = 1e9;
    bool same = true;
    std::vector<btVector3> bareEnd;
    for (int i = 0; i < 7; ++i) {
        GameRun g = runGame(false);
        game = std::min(game, g.seconds);
        same = same && g.hash == recorded.hash;
        bare = std::min(bare, runBare(recorded, &bareEnd));
    }
    // The replay is only a fair limit if it drives the same trajectories.
    double apart = 0;
    for (std::size_t i = 0; i < bareEnd.size() && i < recorded.endPoses.size(); ++i)
        apart = std::max(apart, static_cast<double>((bareEnd[i] - recorded.endPoses[i]).length()));
    double steps = static_cast<double>(recorded.commands.size());
    double ratio = bare / game;
    const bool close = !bareEnd.empty() && bareEnd.size() == recorded.endPoses.size() && apart <= 0.001;
    // The timed game runs must be the recorded one: a run that drove elsewhere did other work than the replay.
    reportGoal("physics_game_speed",
               fmt(ratio) + " of bare Bullet's speed (game " + fmt(game / steps * 1e6) + " us/step, bare " +
                   fmt(bare / steps * 1e6) + " us/step; game " + fmt(kGameSeconds / game) +
                   "x real time; the bare replay ends " + fmt(apart * 1000) + " mm from the game's cars)" +
                   (close ? "" : "; the bare replay does not drive the game's trajectories, so it is no limit") +
                   (same ? "" : "; the timed game runs did not drive the recorded run"),
               ">= 0.75, the replay within 1 mm of the game's cars", close && same && ratio >= 0.75);
    reportGoal("physics_determinism",
               same ? "8 runs of 60 s gave bit-identical positions" : "positions differed between runs",
               "bit-identical", same);
}
