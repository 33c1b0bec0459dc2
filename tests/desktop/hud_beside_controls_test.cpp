// The shipped level's HUD buttons beside the window's driving controls: at
// every window shape players use and with every control scheme, no button
// the level can show lies under a pedal, an arrow or the wheel, where a
// press would reach one of the two and the player would see neither whole.
#include <string>
#include <vector>

#include "desktop/driving_controls.h"
#include "engine/screen_reader.h"
#include "engine/ui_layout.h"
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
    // Hidden ones too: each can be shown while the player drives.
    static void buttons(SceneObject& o, std::vector<SceneObject*>& out) {
        if (o.getComponent<Button>() && o.getComponent<RectTransform>()) out.push_back(&o);
        for (int i = 0; i < o.childCount(); ++i) buttons(*o.child(i), out);
    }
    static bool overlap(const engine::UiRect& a, const engine::UiRect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
};

TEST_F(HudBesideControlsTest, NoHudButtonLiesUnderADrivingControl) {
    SceneObject* hud = world().find("Canvas/HUD");
    ASSERT_NE(hud, nullptr);
    std::vector<SceneObject*> all;
    buttons(*hud, all);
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

}  // namespace
