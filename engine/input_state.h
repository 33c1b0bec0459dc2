// Input state of the current frame, written by the host (window, runner, bot).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/touch_input.h"

namespace engine {

// Every key and axis name the game reads. A host that feeds any other name
// feeds nothing the game sees, so the headless runner refuses it.
std::span<const std::string_view> keyNames();
std::span<const std::string_view> axisNames();

class InputState final : public TouchInput {
public:
    float axis(std::string_view name) const override;
    bool key(std::string_view name) const override { return !held_.empty() && held_.find(name) != held_.end(); }
    bool keyDown(std::string_view name) const override { return !down_.empty() && down_.find(name) != down_.end(); }
    bool pointerHeld(int button) const override { return button >= 0 && button < 3 && pointer_[button]; }
    Vector2 pointerPosition() const override { return pointerPos_; }
    Vector3 acceleration() const override { return accelPulse_ ? *accelPulse_ : accel_; }

    // Held until set again (a stick, a wheel).
    void setAxis(const std::string& name, float v) { axes_[name] = v; }
    // For the next frame only, over what is held: the mouse's movement, a wheel's notch.
    void pulseAxis(const std::string& name, float v) { pulses_[name] = v; }
    // Adds to this frame's pulse: two pointer moves before one frame are one longer move.
    void addPulse(const std::string& name, float v) { pulses_[name] += v; }
    void setKey(const std::string& name, bool held);
    void setPointer(int button, bool held) {
        if (button >= 0 && button < 3) pointer_[button] = held;
    }
    void setPointerPosition(Vector2 p) { pointerPos_ = p; }
    void setAcceleration(Vector3 a) { accel_ = a; }
    // The device held at `a` for the next frame only; afterwards the held tilt is back.
    void pulseAcceleration(Vector3 a) { accelPulse_ = a; }
    // Called at the end of every frame: "went down this frame" is over.
    void endFrame() {
        down_.clear();
        pulses_.clear();
        accelPulse_.reset();
    }
    void clear() { *this = InputState{}; }

private:
    std::map<std::string, float, std::less<>> axes_, pulses_;
    std::set<std::string, std::less<>> held_, down_;
    bool pointer_[3] = {false, false, false};
    Vector2 pointerPos_;
    Vector3 accel_{0, -1, 0};
    std::optional<Vector3> accelPulse_;
};

}  // namespace engine
