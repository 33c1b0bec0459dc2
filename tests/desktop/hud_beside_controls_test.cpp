// The shipped level's HUD beside the window's driving controls: at every
// window shape players use and with every control scheme, no button or gauge
// the level can show lies under a pedal, an arrow or the wheel, where a
// press would reach one of the two and the player would see neither whole;
// and the target pointer, wherever it points, keeps off all of them.
#include <cmath>
#include <string>
#include <vector>

#include "desktop/driving_controls.h"
#include "engine/screen_reader.h"
#include "engine/ui_layout.h"
#include "gameplay/TargetPointer.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "platform/vehicle_controller.h"
#include "tests/support/fixture.h"

namespace {

using desktop::DrivingControls;
using Part = DrivingControls::Part;

class HudBesideControlsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        std::vector<std::string> errors;
        ASSERT_TRUE(engine::registerContentScreens(rt->screens(), THROTTLE_SOURCE_DIR "/content", errors));
        ASSERT_TRUE(rt->screens().switchTo("Gameplay"));
    }
    // What the HUD draws in a place of its own (hidden ones too): buttons, gauges, the dial, the map,
    // the clock. The pointer and the marker over the target move about, and full-canvas holders draw nothing.
    void fixedParts(SceneObject& o, std::vector<SceneObject*>& out) {
        if (o.path() == "Canvas/HUD/Pointer" || o.path() == "Canvas/HUD/Marker") return;
        const bool drawn = o.getComponent<Image>() || o.getComponent<Text>();
        const auto* t = o.getComponent<RectTransform>();
        const bool fullCanvas = t && t->anchorMin.x == 0 && t->anchorMin.y == 0 && t->anchorMax.x == 1 &&
                                t->anchorMax.y == 1 && t->sizeDelta.x == 0 && t->sizeDelta.y == 0;
        if (drawn && t && !fullCanvas) out.push_back(&o);
        for (int i = 0; i < o.childCount(); ++i) fixedParts(*o.child(i), out);
    }
    static bool overlap(const engine::UiRect& a, const engine::UiRect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
};

TEST_F(HudBesideControlsTest, NoHudButtonOrGaugeLiesUnderADrivingControl) {
    SceneObject* hud = world().find("Canvas/HUD");
    ASSERT_NE(hud, nullptr);
    std::vector<SceneObject*> all;
    fixedParts(*hud, all);
    ASSERT_FALSE(all.empty());
    const struct {
        int scheme;
        std::vector<Part> parts;
    } schemes[] = {{VehicleSettings::kButtons, {Part::Gas, Part::Brake, Part::Left, Part::Right}},
                   {VehicleSettings::kSteeringWheel, {Part::Gas, Part::Brake, Part::Wheel}}};
    for (Vector2 window : {Vector2{1280, 720}, Vector2{1920, 1080}, Vector2{800, 1280}}) {
        engine::UiLayout ui(window);
        for (const auto& s : schemes) {
            DrivingControls controls;
            controls.layout(window, s.scheme);
            for (SceneObject* b : all)
                for (Part p : s.parts)
                    EXPECT_FALSE(overlap(ui.rectOf(*b), controls.rectOf(p)))
                        << b->path() << " lies under control " << static_cast<int>(p) << " at " << window.x << " x "
                        << window.y << ", scheme " << s.scheme;
        }
    }
}

TEST_F(HudBesideControlsTest, ThePointerKeepsOffEveryControlGaugeAndButtonWhereverItPoints) {
    SceneObject* hud = world().find("Canvas/HUD");
    SceneObject* arrow = world().find("Canvas/HUD/Pointer/Arrow");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(arrow, nullptr);
    auto* pointer = world().find("Canvas/HUD/Pointer")->getComponent<TargetPointer>();
    ASSERT_NE(pointer, nullptr);
    std::vector<SceneObject*> fixed;
    fixedParts(*hud, fixed);
    if (SceneObject* clock = world().find("Canvas/Timer")) fixed.push_back(clock);
    ASSERT_GT(fixed.size(), 10u);
    for (Vector2 window : {Vector2{1280, 720}, Vector2{1920, 1080}, Vector2{800, 1280}}) {
        engine::UiLayout ui(window);
        std::vector<std::pair<std::string, engine::UiRect>> taken;
        for (SceneObject* o : fixed) taken.push_back({o->path(), ui.rectOf(*o)});
        for (int scheme : {VehicleSettings::kButtons, VehicleSettings::kSteeringWheel, VehicleSettings::kTilt}) {
            DrivingControls controls;
            controls.layout(window, scheme);
            const std::vector<Part> parts = scheme == VehicleSettings::kButtons
                                                ? std::vector<Part>{Part::Gas, Part::Brake, Part::Left, Part::Right}
                                                : std::vector<Part>{Part::Gas, Part::Brake, Part::Wheel};
            for (Part p : parts)
                taken.push_back({"control " + std::to_string(static_cast<int>(p)), controls.rectOf(p)});
            // Round the whole edge of its frame, every 5 degrees.
            for (int deg = 0; deg < 360; deg += 5) {
                const float a = static_cast<float>(deg) * 3.14159265f / 180.0f;
                const float m = std::max(std::abs(std::cos(a)), std::abs(std::sin(a)));
                pointer->place({std::cos(a) / m, std::sin(a) / m}, window.x / window.y);
                const engine::UiRect r = ui.rectOf(*arrow);
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= window.x && r.y + r.height <= window.y)
                    << "pointing at " << deg << " degrees it leaves the " << window.x << " x " << window.y << " window";
                for (const auto& [what, t] : taken)
                    EXPECT_FALSE(overlap(r, t)) << "pointing at " << deg << " degrees it lies over " << what << " at "
                                                << window.x << " x " << window.y << ", scheme " << scheme;
            }
            taken.resize(fixed.size());
        }
    }
}

}  // namespace
