// Every label of every shipped screen, measured in the window's own font at
// the window shapes players use: it reads on its own lines at no less than
// the renderer's smallest shrink (so it never wraps onto lines of its own
// making or runs past its box), its lines fit its box's height, and its box
// lies inside the panel, button or gauge it is drawn on. Hidden panels count
// too: each can be shown. Labels the game fills in are measured as shipped.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/ui_renderer.h"
#include "engine/screen_reader.h"
#include "engine/ui_layout.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "tests/support/fixture.h"

namespace {

class TextFitTest : public RuntimeTest, public ::testing::WithParamInterface<const char*> {
protected:
    ImFont* font = nullptr;

    void SetUp() override {
        RuntimeTest::SetUp();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        font = io.Fonts->AddFontFromFileTTF(desktop::WindowFont, 48.0f, &cfg);
        ASSERT_NE(font, nullptr) << "the window's font " << desktop::WindowFont;
        io.Fonts->Build();
        std::vector<std::string> errors;
        ASSERT_TRUE(engine::registerContentScreens(rt->screens(), THROTTLE_SOURCE_DIR "/content", errors));
        ASSERT_TRUE(rt->screens().switchTo(GetParam()));
    }
    void TearDown() override {
        ImGui::DestroyContext();
        RuntimeTest::TearDown();
    }
    static void labels(SceneObject& o, std::vector<SceneObject*>& out) {
        if (auto* t = o.getComponent<Text>(); t && !t->text.empty() && o.getComponent<RectTransform>())
            out.push_back(&o);
        for (int i = 0; i < o.childCount(); ++i) labels(*o.child(i), out);
    }
    // The nearest ancestor drawn as a box: what the label sits on.
    static SceneObject* backing(SceneObject& o) {
        for (SceneObject* p = o.parent(); p; p = p->parent())
            if (p->getComponent<Image>() && p->getComponent<RectTransform>() && p->parent()) return p;
        return nullptr;
    }
};

TEST_P(TextFitTest, EveryLabelFitsItsBoxAndItsBoxTheOneItIsOn) {
    std::vector<SceneObject*> all;
    for (SceneObject* root : world().roots()) labels(*root, all);
    ASSERT_FALSE(all.empty());
    for (Vector2 window : {Vector2{1280, 720}, Vector2{1920, 1080}, Vector2{800, 1280}}) {
        engine::UiLayout ui(window);
        for (SceneObject* o : all) {
            const Text& t = *o->getComponent<Text>();
            const engine::UiRect r = ui.rectOf(*o);
            const float size =
                desktop::fittedTextSize(*font, static_cast<float>(t.fontSize) * ui.scale(), r.width, t.text);
            const std::vector<std::string> lines = desktop::textLines(*font, size, r.width, t.text);
            const std::size_t own = static_cast<std::size_t>(std::count(t.text.begin(), t.text.end(), '\n')) + 1;
            const std::string where = o->path() + " at " + std::to_string(static_cast<int>(window.x)) + " x " +
                                      std::to_string(static_cast<int>(window.y));
            EXPECT_EQ(lines.size(), own) << where << ": \"" << t.text << "\" is too wide for its box even shrunk";
            EXPECT_LE(size * static_cast<float>(lines.size()), r.height + 2.0f)
                << where << ": \"" << t.text << "\" is taller than its box";
            if (SceneObject* on = backing(*o)) {
                const engine::UiRect b = ui.rectOf(*on);
                const float slack = 1.0f;
                const bool inside = r.x >= b.x - slack && r.y >= b.y - slack &&
                                    r.x + r.width <= b.x + b.width + slack && r.y + r.height <= b.y + b.height + slack;
                // A label beside its bar (a slider's name) is not on it at all; one partly on it runs out of it.
                const bool beside = r.x + r.width <= b.x + slack || b.x + b.width <= r.x + slack ||
                                    r.y + r.height <= b.y + slack || b.y + b.height <= r.y + slack;
                EXPECT_TRUE(inside || beside) << where << " runs out of " << on->path();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TextFitTest,
                         ::testing::Values("Splash", "MainMenu", "PlayerSelection", "LevelSelection", "Gameplay"));

}  // namespace
