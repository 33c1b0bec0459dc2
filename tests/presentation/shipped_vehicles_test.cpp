// The shipped gameplay screen's vehicles as drawn: every driven vehicle
// carries its effects, and its tyres are drawn at the radius its physics
// rolls them with, so a wheel's visible spin matches the road going by.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/model.h"

namespace {

using nlohmann::json;

const json* component(const json& o, const std::string& type) {
    if (o.contains("components"))
        for (const json& c : o["components"])
            if (c.value("type", "") == type) return &c;
    return nullptr;
}

const json* child(const json& o, const std::string& name) {
    if (o.contains("children"))
        for (const json& c : o["children"])
            if (c.value("name", "") == name) return &c;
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
float drawnRadius(const json& wheel, float scale = 1.0f) {
    float s = scale * (wheel.contains("scale") ? wheel["scale"][1].get<float>() : 1.0f);
    if (const json* m = component(wheel, "MeshRenderer"); m && m->value("mesh", "") == "Wheel") return 0.5f * s;
    if (const json* m = component(wheel, "ModelRenderer"); m && !m->value("node", "").empty())
        if (float r = nodeRadius(m->value("model", ""), m->value("node", "")); r > 0) return r * s;
    if (wheel.contains("children"))
        for (const json& c : wheel["children"])
            if (c.value("active", true))
                if (float r = drawnRadius(c, s); r > 0) return r;
    return 0;
}

TEST(ShippedVehiclesTest, DrivenVehiclesCarryTheirEffectsAndDrawTyresAtTheirRollingRadius) {
    std::ifstream in(THROTTLE_SOURCE_DIR "/content/Gameplay.json");
    ASSERT_TRUE(in) << "content/Gameplay.json";
    const json screen = json::parse(in);
    int vehicles = 0;
    std::function<void(const json&, const std::string&)> visit = [&](const json& o, const std::string& path) {
        const std::string here = path.empty() ? o.value("name", "") : path + "/" + o.value("name", "");
        if (const json* vc = component(o, "VehicleController")) {
            ++vehicles;
            const json* fx = component(o, "VehicleEffects");
            ASSERT_NE(fx, nullptr) << here;
            EXPECT_EQ(fx->value("body", ""), here + "/Body") << here;
            EXPECT_EQ((*fx)["smoke"].size(), 2u) << here << ": one per rear wheel";
            const float radius = vc->value("wheelRadius", 0.36f);
            const json* body = child(o, "Body");
            ASSERT_NE(body, nullptr) << here;
            for (int i = 0; i < 4; ++i) {
                const json* wheel = child(*body, "Wheel" + std::to_string(i));
                ASSERT_NE(wheel, nullptr) << here << " wheel " << i;
                // Within a few per cent: a tyre turning that much off its road speed looks right.
                EXPECT_NEAR(drawnRadius(*wheel), radius, 0.04f * radius) << here << " wheel " << i;
            }
        }
        if (o.contains("children"))
            for (const json& c : o["children"]) visit(c, here);
    };
    for (const json& root : screen["objects"]) visit(root, "");
    EXPECT_GE(vehicles, 7) << "the garage's cars and the enemies";
}

}  // namespace
