// Input state of the current frame, written by the host (window, runner, bot).
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/touch_input.h"

namespace engine {

class InputState final : public TouchInput {
public:
    float axis(std::string_view name) const override;
    bool key(std::string_view name) const override { return !held_.empty() && held_.find(name) != held_.end(); }
    bool keyDown(std::string_view name) const override { return !down_.empty() && down_.find(name) != down_.end(); }
    bool pointerHeld(int button) const override { return button >= 0 && button < 3 && pointer_[button]; }
    Vector2 pointerPosition() const override { return pointerPos_; }
    Vector3 acceleration() const override { return accel_; }

    // Held until set again (a stick, a wheel).
    void setAxis(const std::string& name, float v) { axes_[name] = v; }
    // For the next frame only, over what is held: the mouse's movement, a wheel's notch.
    void pulseAxis(const std::string& name, float v) { pulses_[name] = v; }
    void setKey(const std::string& name, bool held);
    void setPointer(int button, bool held) {
        if (button >= 0 && button < 3) pointer_[button] = held;
    }
    void setPointerPosition(Vector2 p) { pointerPos_ = p; }
    void setAcceleration(Vector3 a) { accel_ = a; }
    // Called at the end of every frame: "went down this frame" is over.
    void endFrame() {
        down_.clear();
        pulses_.clear();
    }
    void clear() { *this = InputState{}; }

private:
    std::map<std::string, float, std::less<>> axes_, pulses_;
    std::set<std::string, std::less<>> held_, down_;
    bool pointer_[3] = {false, false, false};
    Vector2 pointerPos_;
    Vector3 accel_{0, -1, 0};
};

}  // namespace engine
