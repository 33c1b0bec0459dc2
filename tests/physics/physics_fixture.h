// A headless runtime with a Bullet world installed, and builders for the
// few things physics tests need: ground, props, bodies and a car.
#pragma once

#include <memory>
#include <string>

#include "physics/bullet_world.h"
#include "physics/colliders.h"
#include "physics/raycast_car.h"
#include "physics/rigid_body.h"
#include "tests/support/fixture.h"

class PhysicsTest : public RuntimeTest {
protected:
    std::unique_ptr<physics_impl::BulletWorld> physics;

    void SetUp() override {
        RuntimeTest::SetUp();
        physics = std::make_unique<physics_impl::BulletWorld>();
        rt->setPhysics(physics.get());
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        physics.reset();
    }
    // A fresh app and world over the same store, as a new process would start.
    void restart() {
        rt.reset();
        physics.reset();
        ProcessState::resetAll();
        rt = std::make_unique<engine::Runtime>(adapters());
        physics = std::make_unique<physics_impl::BulletWorld>();
        rt->setPhysics(physics.get());
    }
    // Physics steps at the fixed 0.02 s: frames of exactly one step each.
    void steps(int n) { frames(n, 0.02f); }

    engine::Object* ground(float friction = 1.0f) {
        auto* g = object("Ground");
        auto* box = add<physics_impl::BoxCollider>(g);
        box->size = {3000, 1, 3000};
        box->center = {0, -0.5f, 0};
        box->friction = friction;
        return g;
    }
    engine::Object* ball(const std::string& name, Vector3 at, float radius = 0.5f, bool gravity = true) {
        auto* o = object(name);
        o->setPosition(at);
        add<physics_impl::SphereCollider>(o)->radius = radius;
        field<bool>(*add<physics_impl::Body>(o), "useGravity") = gravity;
        return o;
    }
    // A 1200 kg car with four wheel children, standing at `at` facing +z.
    engine::Object* car(const std::string& name, Vector3 at, Quaternion facing = Quaternion::identity()) {
        auto* c = object(name);
        c->setPosition(at);
        c->setRotation(facing);
        c->setTag("Player");
        auto* box = add<physics_impl::BoxCollider>(c);
        box->size = {1.8f, 0.7f, 4.2f};
        box->center = {0, 0.45f, 0};
        auto* rb = add<physics_impl::Body>(c);
        rb->setMass(1200);
        const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        const Vector3 at4[4] = {{-0.8f, 0, 1.35f}, {0.8f, 0, 1.35f}, {-0.8f, 0, -1.35f}, {0.8f, 0, -1.35f}};
        for (int i = 0; i < 4; ++i) object(names[i], c)->setLocalPosition(at4[i]);
        add<physics_impl::RaycastCar>(c);
        return c;
    }
    // Open ground with a 20 m wall 30 m ahead of a car settled at the origin; the car.
    engine::Object* carBeforeAWall() {
        ground();
        auto* wall = object("Wall");
        wall->setPosition({0, 1, 30});
        add<physics_impl::BoxCollider>(wall)->size = {20, 2, 1};
        engine::Object* c = car("Car", {0, 0.7f, 0});
        start();
        steps(50);
        return c;
    }
    static physics_impl::RaycastCar& carOf(engine::Object* o) { return *o->getComponent<physics_impl::RaycastCar>(); }
    static physics_impl::Body& bodyOf(engine::Object* o) { return *o->getComponent<physics_impl::Body>(); }
    template <class T>
    static T& field(Component& c, const char* name) {
        return *static_cast<T*>(bindField(c, name).address);
    }
};
