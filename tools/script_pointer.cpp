/*
 * Checks one pointer verb in full before it changes anything, then applies it to the running
 * game's input and to the UI under the point. Held buttons, the last position and the object the
 * left button went down on persist between commands, so a press, its moves and its release act as
 * one gesture. The press records the object, later moves drag the slider found from it, and the
 * release compares it with what now lies under the point before clicking.
 */
#include "tools/script_pointer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ui_layout.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "tools/field_values.h"
#include "tools/headless_host.h"

namespace tools {
namespace {

// The place in this list is the button number used for the held flags and the game's input, so the
// order matters: 0, the left, is the one that touches the UI.
constexpr std::array<const char*, 3> kButtons = {"left", "right", "middle"};
// The window turns a mouse's motion in pixels into the mouse axes at this rate.
constexpr float kAxisPerUnit = 0.1f;

// Climbs from the object hit to its ancestors, so a label inside a button counts as the button. A
// null object gives null, so a missed or destroyed target needs no check by the caller.
Button* buttonOf(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* b = o->getComponent<Button>()) return b;
    return nullptr;
}

Slider* sliderOf(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* s = o->getComponent<Slider>()) return s;
    return nullptr;
}

}  // namespace

// The motion is measured from the old position, so both pulses must come before it is overwritten.
// From (640, 360) to (700, 330) gives X +6 and Y +3.
void ScriptPointer::moveTo(HeadlessHost& host, Vector2 at) {
    engine::InputState& input = host.runtime().input();
    input.addPulse("Mouse X", (at.x - at_.x) * kAxisPerUnit);
    input.addPulse("Mouse Y", -(at.y - at_.y) * kAxisPerUnit);
    at_ = at;
    input.setPointerPosition(at);
    if (held_[0]) dragSlider();
}

void ScriptPointer::dragSlider() {
    Slider* s = sliderOf(pressed_.get());
    // The pressed object may have been destroyed, hidden or disabled since the press; the drag
    // then does nothing.
    if (!s || !s->isActiveAndEnabled()) return;
    engine::UiLayout ui;
    engine::UiRect r = ui.rectOf(s->gameObject());
    // Only the horizontal place counts. With the rectangle at x 100 and 200 wide, a pointer at 150
    // gives 0.25, which on a range of 0 to 10 sets 2.5. The minimum width of 1 avoids dividing by
    // zero.
    float t = std::clamp((at_.x - r.x) / std::max(1.0f, r.width), 0.0f, 1.0f);
    s->setValue(s->minValue + t * (s->maxValue - s->minValue));
}

bool ScriptPointer::command(HeadlessHost& host, const std::vector<Word>& a, std::string& failure) {
    const char* usage = "usage: pointer down|move|up X Y [left|right|middle]";
    const std::string verb = a.empty() ? "" : a[0].text;
    const bool down = verb == "down", up = verb == "up", move = verb == "move";
    if ((!down && !up && !move) || a.size() < 3 || a.size() > (move ? 3u : 4u)) {
        failure = usage;
        return false;
    }
    auto x = scriptNumber(a[1]), y = scriptNumber(a[2]);
    if (!x || !y) {
        failure = "expected the numbers X Y in screen units, got \"" + a[1].text + "\" \"" + a[2].text + "\"";
        return false;
    }
    int button = 0;
    if (a.size() == 4) {
        auto it = std::find(kButtons.begin(), kButtons.end(), a[3].text);
        if (it == kButtons.end() || a[3].quoted) {
            failure = "no pointer button is named \"" + a[3].text + "\" (buttons: left right middle)";
            return false;
        }
        button = static_cast<int>(it - kButtons.begin());
    }
    if (!host.launched()) {
        failure = "the app is not running (launch it first)";
        return false;
    }
    const engine::UiLayout ui;
    const Vector2 screen = ui.windowSize();
    // Edges are inclusive, and the negated test also refuses a NaN, for which each comparison is
    // false.
    if (!(*x >= 0 && *x <= screen.x && *y >= 0 && *y <= screen.y)) {
        failure = "the point " + a[1].text + " " + a[2].text + " is off the screen (0 0 to " +
                  std::to_string(static_cast<int>(screen.x)) + " " + std::to_string(static_cast<int>(screen.y)) + ")";
        return false;
    }
    const Vector2 at{static_cast<float>(*x), static_cast<float>(*y)};
    engine::InputState& input = host.runtime().input();
    auto& world = host.runtime().world();
    if (move) {
        moveTo(host, at);
        return true;
    }
    if (down) {
        if (held_[button]) {
            failure = std::string("the ") + kButtons[static_cast<std::size_t>(button)] +
                      " button is already down (pointer up first)";
            return false;
        }
        // A press lands where it is given, as a finger touches down: getting
        // there is no drag, so the look and orbit controls see no movement.
        at_ = at;
        input.setPointerPosition(at);
        held_[button] = true;
        input.setPointer(button, true);
        if (button == 0) {
            pressed_ = ui.hitTest(world, at).object;
            dragSlider();
        }
        return true;
    }
    if (!held_[button]) {
        failure = std::string("the ") + kButtons[static_cast<std::size_t>(button)] + " button is not down";
        return false;
    }
    // A release elsewhere is first a last move. It must run while the button is still held, or the
    // slider would miss its final position.
    if (at.x != at_.x || at.y != at_.y) moveTo(host, at);
    held_[button] = false;
    input.setPointer(button, false);
    if (button == 0) {
        // A click is a press and a release on the same button.
        Button* pressed = buttonOf(pressed_.get());
        // Both ends are compared as buttons, not as objects hit, so pressing a button's label and
        // releasing on its background still clicks.
        if (pressed && buttonOf(ui.hitTest(world, at).object) == pressed) pressed->click();
        pressed_.reset();
    }
    return true;
}

}  // namespace tools
