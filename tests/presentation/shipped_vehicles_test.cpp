// The shipped gameplay screen's vehicles as drawn: every driven vehicle
// carries its effects, and its tyres are drawn at the radius its physics
// rolls them with, so a wheel's visible spin matches the road going by.
// The screen is read as the game reads it, its prefabs expanded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/model.h"
#include "engine/object.h"
#include "engine/render_components.h"
#include "engine/screen_reader.h"
#include "platform/vehicle_controller.h"
#include "presentation/VehicleEffects.h"
#include "tests/support/fixture.h"

namespace {

engine::Object* child(engine::Object* o, const std::string& name) {
    for (int i = 0; i < o->childCount(); ++i)
        if (o->child(i)->name() == name) return static_cast<engine::Object*>(o->child(i));
    return nullptr;
}

// Half the height of a model node's own mesh: a wheel node's radius as the file draws it.
float nodeRadius(const std::string& model, const std::string& node) {
    std::string error;
    auto m = engine::readModel(THROTTLE_SOURCE_DIR "/content/" + model, error);
    if (!m) return 0;
    const int n = m->findNode(node);
    if (n < 0 || m->nodes[static_cast<std::size_t>(n)].mesh < 0) return 0;
    float lo = 1e9f, hi = -1e9f;
    for (const auto& p : m->meshes[static_cast<std::size_t>(m->nodes[static_cast<std::size_t>(n)].mesh)].primitives) {
        lo = std::min(lo, p.boundsMin.y);
        hi = std::max(hi, p.boundsMax.y);
    }
    return hi > lo ? 0.5f * (hi - lo) : 0;
}

// The radius a wheel object is drawn at: its own Wheel mesh or wheel model
// node, else its first active child's.
float drawnRadius(engine::Object* wheel, float scale = 1.0f) {
    float s = scale * wheel->localScale().y;
    if (auto* m = wheel->getComponent<engine::MeshRenderer>(); m && m->mesh == engine::MeshPrimitive::Wheel)
        return 0.5f * s;
    if (auto* m = wheel->getComponent<engine::ModelRenderer>(); m && !m->node.empty())
        if (float r = nodeRadius(m->model, m->node); r > 0) return r * s;
    for (int i = 0; i < wheel->childCount(); ++i)
        if (auto* c = static_cast<engine::Object*>(wheel->child(i)); c->activeSelf())
            if (float r = drawnRadius(c, s); r > 0) return r;
    return 0;
}

class ShippedVehiclesTest : public RuntimeTest {};

TEST_F(ShippedVehiclesTest, DrivenVehiclesCarryTheirEffectsAndDrawTyresAtTheirRollingRadius) {
    std::vector<engine::Object*> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(engine::readScreenFile(world(), THROTTLE_SOURCE_DIR "/content/Gameplay.json", roots, errors))
        << (errors.empty() ? "" : errors.front());
    int vehicles = 0;
    std::function<void(engine::Object*)> visit = [&](engine::Object* o) {
        const std::string here = o->path();
        if (auto* vc = o->getComponent<VehicleController>()) {
            ++vehicles;
            auto* fx = o->getComponent<VehicleEffects>();
            ASSERT_NE(fx, nullptr) << here;
            engine::Object* body = child(o, "Body");
            ASSERT_NE(body, nullptr) << here;
            EXPECT_EQ(fx->body.get(), body) << here;
            EXPECT_EQ(fx->smoke.size(), 2u) << here << ": one per rear wheel";
            BoundField field = bindField(*vc, "wheelRadius");
            ASSERT_TRUE(field) << here;
            const float radius = *static_cast<const float*>(field.address);
            for (int i = 0; i < 4; ++i) {
                engine::Object* wheel = child(body, "Wheel" + std::to_string(i));
                ASSERT_NE(wheel, nullptr) << here << " wheel " << i;
                // Within a few per cent: a tyre turning that much off its road speed looks right.
                EXPECT_NEAR(drawnRadius(wheel), radius, 0.04f * radius) << here << " wheel " << i;
            }
        }
        for (int i = 0; i < o->childCount(); ++i) visit(static_cast<engine::Object*>(o->child(i)));
    };
    for (engine::Object* root : roots) visit(root);
    EXPECT_GE(vehicles, 7) << "the garage's cars and the enemies";
}

}  // namespace
