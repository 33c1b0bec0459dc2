/*
 * Builds small object trees and checks two things a UiLayout derives from them: the rectangle of
 * an object in window pixels, and which object and button a press lands on. The fixture's helpers
 * turn a Placement into a RectTransform and hang images, buttons and labels on it; each test then
 * makes a UiLayout and asks for rectangles or presses points. Expected rectangles have y down
 * while placements have y up, so vertical values are flipped. Button listeners bump counters owned
 * by the test, which show where a press ended.
 */
#include "engine/ui_layout.h"

#include <gtest/gtest.h>

#include "engine/screen_reader.h"
#include "platform/ui_widgets.h"
#include "tests/support/fixture.h"

namespace {

// Left at its defaults, this is a 100 by 100 box centred in its parent: {590, 310, 100, 100} in a
// 1280 by 720 window. The tests fill it by position in brace lists, and the fields share one type,
// so reordering them would still compile while changing what those lists mean.
struct Placement {
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, position{0, 0}, size{100, 100};
};

// Float comparison with gtest's small rounding tolerance, since scaled rectangles are seldom
// exact. The checks are non-fatal, so one bad edge doesn't hide the others.
void expectRect(const engine::UiRect& r, engine::UiRect want) {
    EXPECT_FLOAT_EQ(r.x, want.x);
    EXPECT_FLOAT_EQ(r.y, want.y);
    EXPECT_FLOAT_EQ(r.width, want.width);
    EXPECT_FLOAT_EQ(r.height, want.height);
}

class UiLayoutTest : public RuntimeTest {
protected:
    engine::Object* canvas = nullptr;

    void SetUp() override {
        RuntimeTest::SetUp();
        canvas = object("Canvas");
    }
    // A null parent makes a root here, unlike in button() and overlay(), where it means the
    // canvas.
    engine::Object* placed(const std::string& name, engine::Object* parent, const Placement& p, bool active = true) {
        engine::Object* o = object(name, parent, active);
        auto* t = add<RectTransform>(o);
        t->anchorMin = p.anchorMin;
        t->anchorMax = p.anchorMax;
        t->pivot = p.pivot;
        t->anchoredPosition = p.position;
        t->sizeDelta = p.size;
        return o;
    }
    // An image with a Button, and a label child, as screen data builds one.
    Button* button(const std::string& name, const Placement& p, int& clicks, engine::Object* parent = nullptr) {
        engine::Object* o = placed(name, parent ? parent : canvas, p);
        add<Image>(o);
        auto* b = add<Button>(o);
        // The counter is captured by reference, so it must outlive every press of this button.
        b->addListener([&clicks] { ++clicks; });
        // Stretched over the whole button, so a press at the button's centre is also inside the
        // label.
        placed("Label", o, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        add<Text>(static_cast<engine::Object*>(o->find("Label")));
        return b;
    }
    // Anchors from corner to corner with zero size fill the parent, so this image lies over any
    // earlier sibling.
    engine::Object* overlay(const std::string& name, engine::Object* parent = nullptr) {
        engine::Object* o = placed(name, parent ? parent : canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        add<Image>(o);
        return o;
    }
};

TEST_F(UiLayoutTest, RectanglesFollowAnchorsPivotPositionAndSize) {
    struct Case {
        const char* what;
        Placement p;
        // For the bottom-right case the pivot sits at (1280 - 10, 0 + 10) = (1270, 10) with y up.
        // The box spans x 1170 to 1270 and y 10 to 50, so its top in window pixels is 720 - 50 =
        // 670. Between spread anchors the size is added to the span: 1280 - 40 = 1240 for the
        // margins case.
        engine::UiRect want;  // window pixels, y down
    } cases[] = {
        {"centred default", {}, {590, 310, 100, 100}},
        {"stretched over the canvas", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {0, 0, 1280, 720}},
        {"stretched with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}}, {20, 10, 1240, 700}},
        {"top-left corner", {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 50}}, {20, 30, 200, 50}},
        {"bottom-right corner", {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 40}}, {1170, 670, 100, 40}},
        {"offset upwards from the centre",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {320, 90}},
         {480, 255, 320, 90}},
        {"bar along the top edge", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}}, {0, 0, 1280, 80}},
    };
    engine::UiLayout ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRect(ui.rectOf(*placed(c.what, canvas, c.p)), c.want);
    }
}

TEST_F(UiLayoutTest, ChildrenLayOutInsideTheirParentAndRootsCoverTheWindow) {
    engine::Object* panel = placed("Panel", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}});
    // Anchors cover the left half of the panel: 0.5 * 400 = 200 wide, starting at the panel's own
    // x of 440.
    engine::Object* left = placed("Left", panel, {{0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    engine::Object* plain = object("Plain", left);  // no RectTransform: the parent's rectangle
    // Whatever a root's own RectTransform says, it is the canvas.
    engine::Object* root = placed("Root", nullptr, {});
    engine::UiLayout ui;
    expectRect(ui.rectOf(*panel), {440, 260, 400, 200});
    expectRect(ui.rectOf(*left), {440, 260, 200, 200});
    expectRect(ui.rectOf(*plain), {440, 260, 200, 200});
    expectRect(ui.rectOf(*root), {0, 0, 1280, 720});
    EXPECT_EQ(ui.centreOf(*left), (Vector2{540, 360}));
}

TEST_F(UiLayoutTest, WindowScalesTheCanvasByItsShorterSide) {
    engine::Object* box = placed("Box", canvas, {});
    engine::Object* corner = placed("Corner", canvas, {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100}});
    engine::Object* full = placed("Full", canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});

    // Scale is the shorter side over 720, here 1440 / 720 = 2, so the 100-unit box becomes 200
    // pixels about the centre (1280, 720).
    engine::UiLayout big({2560, 1440});
    EXPECT_FLOAT_EQ(big.scale(), 2);
    expectRect(big.rectOf(*box), {1180, 620, 200, 200});

    engine::UiLayout square({1440, 1080});  // 4:3: the canvas is narrower than 1280
    EXPECT_FLOAT_EQ(square.scale(), 1.5f);
    EXPECT_EQ(square.canvasSize(), (Vector2{960, 720}));
    expectRect(square.rectOf(*corner), {0, 0, 150, 150});
    expectRect(square.rectOf(*full), {0, 0, 1440, 1080});
    EXPECT_EQ(square.centreOf(*box), (Vector2{720, 540}));

    // A phone held upright: 720 units across, so a 16-unit label is 17.8 px high, not 10.
    engine::UiLayout portrait({800, 1280});
    EXPECT_FLOAT_EQ(portrait.scale(), 800.0f / 720.0f);
    // Dividing by the rounded scale 800 / 720 needn't return exact values, hence the tolerance;
    // the height is 1280 * 720 / 800 = 1152.
    EXPECT_NEAR(portrait.canvasSize().x, 720, 1e-3);
    EXPECT_NEAR(portrait.canvasSize().y, 1152, 1e-3);
    expectRect(portrait.rectOf(*full), {0, 0, 800, 1280});
    expectRect(portrait.rectOf(*corner), {0, 0, 100 * 800.0f / 720.0f, 100 * 800.0f / 720.0f});

    // An empty window size falls back to 1280 by 720, which also keeps the scale from being zero.
    engine::UiLayout none({0, 0});
    EXPECT_EQ(none.windowSize(), (Vector2{1280, 720}));
}

TEST_F(UiLayoutTest, TopmostTargetTakesThePress) {
    int playClicks = 0, backClicks = 0;
    // A wide button under the play button: drawn earlier, so below it.
    button("Back", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300}}, backClicks);
    button("Play", {}, playClicks);
    engine::Object* cover = overlay("Cover");
    start();
    engine::Object* play = static_cast<engine::Object*>(world().find("Canvas/Play"));
    engine::Object* label = static_cast<engine::Object*>(world().find("Canvas/Play/Label"));
    engine::UiLayout ui;
    Vector2 centre = ui.centreOf(*play);

    // The overlay on top takes the press.
    engine::UiHit hit = ui.press(world(), centre);
    EXPECT_EQ(hit.object, cover);
    EXPECT_EQ(hit.button, nullptr);
    EXPECT_FALSE(hit.clicked);
    EXPECT_EQ(playClicks, 0);
    EXPECT_EQ(ui.coveredBy(world(), *play), cover);

    // Hidden, it takes nothing; the press reaches the button, the label's too.
    cover->setActive(false);
    EXPECT_EQ(ui.coveredBy(world(), *play), nullptr);
    EXPECT_EQ(ui.coveredBy(world(), *label), nullptr);
    hit = ui.press(world(), centre);
    EXPECT_EQ(hit.object, play);
    EXPECT_TRUE(hit.clicked);
    EXPECT_EQ(playClicks, 1);
    EXPECT_EQ(backClicks, 0);

    // Beside the play button the wide one below is reached; outside both, nothing.
    EXPECT_TRUE(ui.press(world(), {centre.x + 200, centre.y}).clicked);
    EXPECT_EQ(backClicks, 1);
    EXPECT_EQ(ui.hitTest(world(), {5, 5}).object, nullptr);
}

TEST_F(UiLayoutTest, WhatDoesNotTakePresses) {
    int clicks = 0, belowClicks = 0;
    button("Below", {}, belowClicks);
    Button* b = button("Play", {}, clicks);
    // Three full-size overlays above the button, each passed over for its own reason: not a
    // raycast target, image disabled, object inactive. If one of them took the press, clicks would
    // stay 0.
    engine::Object* glass = overlay("Glass");
    glass->getComponent<Image>()->raycastTarget = false;
    engine::Object* off = overlay("Off");
    off->getComponent<Image>()->setEnabled(false);
    engine::Object* hidden = overlay("Hidden", nullptr);
    hidden->setActive(false);
    start();
    engine::UiLayout ui;
    Vector2 centre = ui.centreOf(*world().find("Canvas/Play"));

    EXPECT_TRUE(ui.press(world(), centre).clicked);
    EXPECT_EQ(clicks, 1);

    // A button that is not interactable takes the press and does nothing with it.
    b->interactable = false;
    engine::UiHit hit = ui.press(world(), centre);
    EXPECT_EQ(hit.button, b);
    EXPECT_FALSE(hit.clicked);
    EXPECT_EQ(clicks, 1);
    // Play has the same rectangle as Below, so a zero here shows the refused press isn't handed
    // down to what lies underneath.
    EXPECT_EQ(belowClicks, 0);

    // A disabled Button component hands the press to the nearest ancestor's.
    int outerClicks = 0;
    // A root made after the canvas, so it lies above Play. It has no image of its own: the hit is
    // on Inner's image, and only the click goes up to Outer's button.
    engine::Object* outer = placed("Outer", nullptr, {});
    add<Button>(outer)->addListener([&] { ++outerClicks; });
    engine::Object* inner = placed("Inner", outer, {});
    add<Image>(inner);
    add<Button>(inner)->setEnabled(false);
    start();
    hit = ui.press(world(), centre);
    EXPECT_EQ(hit.object, inner);
    EXPECT_EQ(outerClicks, 1);
}

TEST_F(UiLayoutTest, PersistentRootsAreAboveTheScreen) {
    int clicks = 0;
    button("Play", {}, clicks);
    // Created before Late, so creation order alone would put the curtain underneath; being
    // persistent is what lifts it.
    engine::Object* keep = object("Keep");
    engine::Object* curtain = overlay("Curtain", keep);
    start();
    keep->dontDestroyOnLoad();
    // A later screen root is still below the persistent one.
    int lateClicks = 0;
    engine::Object* late = object("Late");
    button("LateButton", {}, lateClicks, late);
    start();
    engine::UiLayout ui;
    EXPECT_EQ(ui.hitTest(world(), {640, 360}).object, curtain);
    curtain->setActive(false);
    EXPECT_TRUE(ui.press(world(), {640, 360}).clicked);
    // With the curtain hidden, LateButton and Play share one rectangle, and the later screen root
    // wins.
    EXPECT_EQ(lateClicks, 1);
    EXPECT_EQ(clicks, 0);
}

// The example screen of docs/screen-data.md, loaded and pressed.
TEST_F(UiLayoutTest, DocumentedExampleScreenRuns) {
    std::vector<std::string> errors;
    ASSERT_TRUE(engine::registerContentScreens(rt->screens(), THROTTLE_SOURCE_DIR "/tests/content/example", errors));
    // Fatal on failure, as the lookups below need the loaded screen; the last log line is shown as
    // the reason.
    ASSERT_TRUE(rt->screens().switchTo("PauseExample")) << (log.lines().empty() ? "" : log.lines().back().text);
    engine::UiLayout ui;
    SceneObject* resume = world().find("Canvas/Resume");
    ASSERT_NE(resume, nullptr);
    expectRect(ui.rectOf(*resume), {480, 255, 320, 90});
    EXPECT_EQ(static_cast<Text*>(resume->find("Label")->getComponent<Text>())->text, "Button");

    auto* confetti = world().find("Canvas/Confetti")->getComponent<UIParticle>();
    EXPECT_EQ(confetti->particleCount, 80);
    EXPECT_TRUE(ui.press(world(), ui.centreOf(*resume)).clicked);
    // The click and the slider link below are wired by the screen's data, as the test adds no
    // listeners.
    EXPECT_EQ(confetti->playCount(), 1);
    // The quit button is hidden, and the backdrop lets presses through.
    EXPECT_EQ(ui.hitTest(world(), ui.centreOf(*world().find("Canvas/Quit"))).object, nullptr);

    world().find("Canvas/Volume")->getComponent<Slider>()->setValue(0.8f);
    EXPECT_FLOAT_EQ(world().find("Canvas/Readout")->getComponent<Slider>()->value, 0.8f);
    EXPECT_FALSE(world().find("Templates/Toast")->activeInHierarchy());
}

}  // namespace
