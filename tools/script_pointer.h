// The pointer of a scenario script: `pointer down|move|up X Y [BUTTON]`, in
// screen units (the headless screen is 1280 x 720, x right and y down from
// the top-left corner, as the window's pixels arrive at that size).
//
// It does what the window does with a mouse: the button is held for the
// game's input (`pointerHeld`) from where it went down (a press lands there
// as a finger does, with no movement), a move feeds "Mouse X" and "Mouse Y" for the
// next frame (a tenth of the move, y up, as the window scales a mouse's
// motion; moves before one frame add up), the left button presses the UI
// under it, drags a slider it pressed, and clicks a button when it is let go
// over the button it went down on.
#pragma once

#include <string>
#include <vector>

#include "platform/lifetime.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "tools/script.h"

namespace tools {

class HeadlessHost;

class ScriptPointer {
public:
    // Runs "down|move|up X Y [left|right|middle]"; false with `failure` set
    // when it cannot be done (off the screen, a button not held, ...).
    bool command(HeadlessHost& host, const std::vector<Word>& args, std::string& failure);
    // A new process: no button held, nothing pressed.
    void reset() { *this = ScriptPointer{}; }

private:
    void moveTo(HeadlessHost& host, Vector2 at);
    void dragSlider();

    bool held_[3] = {false, false, false};
    Vector2 at_{640, 360};      // nothing has moved it yet: the middle of the screen
    Ref<SceneObject> pressed_;  // what the left button went down on; null once destroyed
};

}  // namespace tools
