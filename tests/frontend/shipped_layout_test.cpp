// The shipped screens at the window shapes players use: every label inside the
// window and, on a phone held upright, at least 14 px high. Hidden panels
// count too: each can be shown.
#include <string>
#include <vector>

#include "engine/screen_reader.h"
#include "engine/ui_layout.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "tests/support/fixture.h"

namespace {

// RuntimeTest already brings the test base class, so just the parameter interface is added;
// TestWithParam would bring in a second one. The parameter is the screen's name.
class ShippedLayoutTest : public RuntimeTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        std::vector<std::string> errors;
        ASSERT_TRUE(engine::registerContentScreens(rt->screens(), THROTTLE_SOURCE_DIR "/content", errors));
        ASSERT_TRUE(rt->screens().switchTo(GetParam()));
    }
    // Walks the tree depth first without asking whether an object is active, which is how hidden
    // panels get in.
    static void labels(SceneObject& o, std::vector<SceneObject*>& out) {
        if (o.getComponent<Text>() && o.getComponent<RectTransform>()) out.push_back(&o);
        for (int i = 0; i < o.childCount(); ++i) labels(*o.child(i), out);
    }
};

TEST_P(ShippedLayoutTest, EveryLabelFitsTheWindowAndReadsOnAPhone) {
    std::vector<SceneObject*> all;
    for (SceneObject* root : world().roots()) labels(*root, all);
    // Without labels the loops below would pass without checking anything.
    ASSERT_FALSE(all.empty());
    const Vector2 windows[] = {{1280, 720}, {1920, 1080}, {800, 1280}};
    for (Vector2 w : windows) {
        engine::UiLayout ui(w);
        for (SceneObject* o : all) {
            engine::UiRect r = ui.rectOf(*o);
            // Lets an edge run over by up to one pixel: -0.5 passes, -1.5 fails.
            const float slack = 1.0f;
            EXPECT_TRUE(r.x >= -slack && r.y >= -slack && r.x + r.width <= w.x + slack && r.y + r.height <= w.y + slack)
                << o->path() << " runs outside " << w.x << " x " << w.y << ": " << r.x << ", " << r.y << ", " << r.width
                << " x " << r.height;
        }
    }
    engine::UiLayout phone({800, 1280});
    // Font sizes are in layout units. At a scale of 0.5, for example, a label would need size 28
    // to reach 14 px.
    for (SceneObject* o : all)
        EXPECT_GE(static_cast<float>(o->getComponent<Text>()->fontSize) * phone.scale(), 14.0f) << o->path();
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedLayoutTest,
                         ::testing::Values("MainMenu", "PlayerSelection", "LevelSelection", "Gameplay"));

}  // namespace
