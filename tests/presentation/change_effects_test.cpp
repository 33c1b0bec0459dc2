/*
 * Steps a changeEffects browser through a list of effect templates by key presses and direct
 * calls, checking the index, the label and the live copy on screen. The templates sit under an
 * inactive parent while the shown copy is a root object, which is how shownCopies() tells them
 * apart. After a change the tests run a frame before looking at the copies, so that the replaced
 * one is gone.
 */
#include <string>
#include <vector>

#include "platform/ui_widgets.h"
#include "presentation/changeEffects.h"
#include "tests/support/fixture.h"

namespace {

class ChangeEffectsTest : public RuntimeTest {
protected:
    changeEffects* browser = nullptr;
    Text* label = nullptr;

    void build(int count = 3) {
        auto* templates = object("Templates", nullptr, false);
        auto* host = object("Browser");
        browser = add<changeEffects>(host);
        for (int i = 0; i < count; ++i) {
            auto* e = object("Effect" + std::to_string(i), templates);
            // Distinct positions let a test tell from a copy's pose which template it came from.
            e->setPosition({static_cast<float>(i), 0, 0});
            browser->effects.push_back(e);
        }
        auto* canvas = object("Canvas");
        auto* name = object("Name", canvas);
        label = add<Text>(name);
        browser->guiTextLink = name;
        start();
        frames(1);
    }
    // The second frame, with the key up, makes the next press() count as a new press. Only the
    // pressed frame uses frameSeconds.
    void press(std::string_view key, float frameSeconds = 1.0f / 60) {
        rt->input().setKey(std::string(key), true);
        frames(1, frameSeconds);
        rt->input().setKey(std::string(key), false);
        frames(1);
    }
    // The live copies of effect templates among the screen's roots.
    std::vector<SceneObject*> shownCopies() {
        std::vector<SceneObject*> out;
        // Matches names that begin with "Effect"; the Templates parent is a root too but does not
        // match, and its children are not roots.
        for (SceneObject* r : world().roots())
            if (r->name().rfind("Effect", 0) == 0) out.push_back(r);
        return out;
    }
};

TEST_F(ChangeEffectsTest, ArrowKeysStepThroughWithoutWrapping) {
    build();
    EXPECT_EQ(browser->current(), 0);
    EXPECT_EQ(label->text, "Effect0");
    press(keys::leftArrow);
    EXPECT_EQ(browser->current(), 0) << "nothing before the first effect";
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        press(keys::rightArrow);
        seen.push_back(browser->current());
    }
    // The third press finds no later effect and leaves the index at 2.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(label->text, "Effect2");
    auto copies = shownCopies();
    ASSERT_EQ(copies.size(), 1u) << "one effect shown at a time";
    EXPECT_EQ(copies[0]->position(), (Vector3{2, 0, 0})) << "at the template's own pose";
    press(keys::leftArrow);
    EXPECT_EQ(browser->current(), 1);
    EXPECT_EQ(label->text, "Effect1");
}

TEST_F(ChangeEffectsTest, OnePressIsOneStepEvenInALongFrame) {
    build();
    press(keys::rightArrow, 0.1f);  // five physics steps in that frame
    EXPECT_EQ(browser->current(), 1);
    // Held down: still one step.
    rt->input().setKey(std::string(keys::rightArrow), true);
    frames(10);
    EXPECT_EQ(browser->current(), 2);
}

TEST_F(ChangeEffectsTest, RefreshReplaysTheCurrentEffectAndKeepsTheLabel) {
    build();
    browser->NextEffect();
    frames(1);
    // The reference turns false once its object is destroyed, which proves that refresh made a new
    // copy instead of restarting the old one.
    Ref<SceneObject> first = browser->shown();
    // A marker text: had the refresh rewritten the label, it would read "Effect1" again.
    label->text = "edited";
    ASSERT_TRUE(callMethod(*browser, "RefreshEffect", CallArg::none()));
    frames(1);
    EXPECT_FALSE(first) << "the old copy is gone";
    ASSERT_NE(browser->shown(), nullptr);
    EXPECT_EQ(browser->shown()->name(), "Effect1");
    EXPECT_EQ(shownCopies().size(), 1u);
    EXPECT_EQ(label->text, "edited");
}

TEST_F(ChangeEffectsTest, AnEmptyListShowsNothing) {
    build(0);
    press(keys::rightArrow);
    press(keys::leftArrow);
    browser->RefreshEffect();
    frames(1);
    EXPECT_EQ(browser->shown(), nullptr);
    EXPECT_EQ(label->text, "");
}

}  // namespace
