// The physics benchmark's world, shared with the determinism test, built as
// a level is: a terrain slab, a road mesh around a rectangular circuit, two
// ramps, 200 static props beside the road, three AI cars on the circuit and
// the player's car driven by a scripted input pattern.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input_state.h"
#include "engine/world.h"
#include "physics/ai_driver.h"
#include "physics/colliders.h"
#include "physics/raycast_car.h"
#include "physics/rigid_body.h"

namespace physics_scene {

constexpr float kCircuitWidth = 120, kCircuitLength = 200;

struct Scene {
    engine::Object* player = nullptr;
    std::vector<engine::Object*> ai;
    std::vector<engine::Object*> props;
    // Every object that carries static colliders (terrain, road, ramps, props).
    std::vector<engine::Object*> statics;
    std::vector<engine::Object*> roots;
};

inline engine::Object* carAt(engine::World& w, Scene& s, const std::string& name, Vector3 at, Quaternion facing) {
    engine::Object* c = w.buildObject(name, nullptr);
    s.roots.push_back(c);
    c->setPosition(at);
    c->setRotation(facing);
    auto* box = static_cast<physics_impl::BoxCollider*>(c->attach(std::make_unique<physics_impl::BoxCollider>()));
    box->size = {1.8f, 0.7f, 4.2f};
    box->center = {0, 0.45f, 0};
    static_cast<physics_impl::Body*>(c->attach(std::make_unique<physics_impl::Body>()))->setMass(1200);
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    const Vector3 at4[4] = {{-0.8f, 0, 1.35f}, {0.8f, 0, 1.35f}, {-0.8f, 0, -1.35f}, {0.8f, 0, -1.35f}};
    for (int i = 0; i < 4; ++i) w.buildObject(names[i], c)->setLocalPosition(at4[i]);
    c->attach(std::make_unique<physics_impl::RaycastCar>());
    return c;
}

// Builds the scene's objects (no lifecycle yet: the caller activates `roots`).
inline Scene build(engine::World& w, int propCount = 200) {
    Scene s;
    engine::Object* g = w.buildObject("Terrain", nullptr);
    s.roots.push_back(g);
    s.statics.push_back(g);
    auto* slab = static_cast<physics_impl::BoxCollider*>(g->attach(std::make_unique<physics_impl::BoxCollider>()));
    slab->size = {1000, 2, 1000};
    slab->center = {kCircuitWidth / 2, -1, kCircuitLength / 2};
    slab->friction = 0.7f;  // dirt beside the road

    // The road: a strip 16 m wide through the circuit, a point every 5 m.
    engine::Object* road = w.buildObject("Road", nullptr);
    s.roots.push_back(road);
    s.statics.push_back(road);
    road->setPosition({0, 0.02f, 0});
    auto* strip =
        static_cast<physics_impl::MeshCollider*>(road->attach(std::make_unique<physics_impl::MeshCollider>()));
    strip->kind = physics_impl::MeshKind::Road;
    strip->width = 16;
    {
        const Vector3 loop[5] = {
            {0, 0, -20}, {0, 0, kCircuitLength}, {kCircuitWidth, 0, kCircuitLength}, {kCircuitWidth, 0, 0}, {0, 0, 0}};
        for (int leg = 0; leg < 4; ++leg) {
            Vector3 a = loop[leg], b = loop[leg + 1];
            int n = static_cast<int>(Vector3::distance(a, b) / 5.0f);
            for (int k = 0; k < n; ++k)
                strip->points.push_back(Vector3::lerp(a, b, static_cast<float>(k) / static_cast<float>(n)));
        }
        strip->points.push_back(loop[4]);
    }
    for (int i = 0; i < 2; ++i) {
        engine::Object* r = w.buildObject("Ramp" + std::to_string(i), nullptr);
        s.roots.push_back(r);
        s.statics.push_back(r);
        r->setPosition({-40.0f + 10.0f * static_cast<float>(i), 0, 60.0f + 50.0f * static_cast<float>(i)});
        auto* ramp =
            static_cast<physics_impl::MeshCollider*>(r->attach(std::make_unique<physics_impl::MeshCollider>()));
        ramp->kind = physics_impl::MeshKind::Ramp;
        ramp->width = 6;
        ramp->length = 12;
        ramp->height = 1.5f;
    }

    engine::Object* route = w.buildObject("Route", nullptr);
    s.roots.push_back(route);
    const Vector3 corners[4] = {
        {0, 0, 0}, {0, 0, kCircuitLength}, {kCircuitWidth, 0, kCircuitLength}, {kCircuitWidth, 0, 0}};
    for (int i = 0; i < 4; ++i) w.buildObject("P" + std::to_string(i), route)->setPosition(corners[i]);

    // Props in two rows outside the circuit's legs, 4 m apart.
    std::uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < propCount; ++i) {
        engine::Object* p = w.buildObject("Prop" + std::to_string(i), nullptr);
        s.roots.push_back(p);
        s.props.push_back(p);
        s.statics.push_back(p);
        p->setTag("TrafficLight");
        int leg = i % 4;
        // Spread along the leg, clear of the corners, 10 m off the road's centre line.
        float share = static_cast<float>(i / 4) / static_cast<float>(std::max(1, (propCount - 1) / 4));
        float legLength = leg < 2 ? kCircuitLength : kCircuitWidth;
        float along = 15.0f + (legLength - 30.0f) * share;
        float side = (next() % 2 ? 1.0f : -1.0f) * 10.0f;
        Vector3 at = leg == 0   ? Vector3{side, 1, along}
                     : leg == 1 ? Vector3{kCircuitWidth + side, 1, along}
                     : leg == 2 ? Vector3{along, 1, kCircuitLength + side}
                                : Vector3{along, 1, side};
        p->setPosition(at);
        auto* box = static_cast<physics_impl::BoxCollider*>(p->attach(std::make_unique<physics_impl::BoxCollider>()));
        box->size = {1, 2, 1};
    }

    // The AI cars a third of a lap apart at one speed, so they never run into each other.
    const Vector3 starts[3] = {{0, 0.3f, 20}, {20, 0.3f, kCircuitLength}, {kCircuitWidth, 0.3f, 60}};
    const float headings[3] = {0, 90, 180};
    for (int i = 0; i < 3; ++i) {
        engine::Object* c = carAt(w, s, "Enemy" + std::to_string(i), starts[i], Quaternion::euler(0, headings[i], 0));
        c->setTag("Enemy");
        auto* ai = static_cast<physics_impl::AIDriver*>(c->attach(std::make_unique<physics_impl::AIDriver>()));
        ai->path = Ref<SceneObject>(route);
        ai->targetSpeed = 24.0f;
        s.ai.push_back(c);
    }
    for (engine::Object* c : s.ai)
        *static_cast<bool*>(bindField(*c->getComponent<physics_impl::RaycastCar>(), "playerInput").address) = false;
    s.player = carAt(w, s, "Player", {-40, 0.3f, 0}, Quaternion::identity());
    s.player->setTag("Player");
    return s;
}

// The player's scripted driving at game time t: throttle with a weaving steer
// and a brake now and then, through the same input names a player uses.
inline void drivePlayer(engine::InputState& in, double t) {
    in.setAxis("Vertical", std::fmod(t, 9.0) < 7.5 ? 1.0f : -1.0f);
    in.setAxis("Horizontal", static_cast<float>(0.6 * std::sin(t * 0.7)));
}

// A hash of every object's pose, bit for bit.
inline std::uint64_t poseHash(const Scene& s) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    };
    auto pose = [&](engine::Object* o) {
        Vector3 p = o->position();
        Quaternion q = o->rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) mix(f);
    };
    pose(s.player);
    for (auto* c : s.ai) pose(c);
    for (auto* p : s.props) pose(p);
    return h;
}

}  // namespace physics_scene
