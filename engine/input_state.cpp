/*
 * Names the keys and axes a host may feed, and answers reads and writes on the input those names
 * stand for. Values set by the host stay readable through the frame; pulses and fresh key presses
 * last until endFrame drops them, so it has to run after the frame's reads.
 */
#include "engine/input_state.h"

#include <array>

#include "platform/vehicle_controller.h"

namespace engine {

std::span<const std::string_view> keyNames() {
    // Static, because the span returned only points at the array and must stay valid after the
    // call.
    static constexpr std::array<std::string_view, 17> names = {keys::back,
                                                               keys::leftArrow,
                                                               keys::rightArrow,
                                                               keys::upArrow,
                                                               keys::downArrow,
                                                               keys::space,
                                                               keys::leftShift,
                                                               keys::leftControl,
                                                               keys::leftAlt,
                                                               "W",
                                                               "A",
                                                               "S",
                                                               "D",
                                                               vehicle_input::touchLeft,
                                                               vehicle_input::touchRight,
                                                               vehicle_input::touchGas,
                                                               vehicle_input::touchBrake};
    return names;
}

std::span<const std::string_view> axisNames() {
    static constexpr std::array<std::string_view, 6> names = {"Mouse X",    "Mouse Y",  "Mouse ScrollWheel",
                                                              "Horizontal", "Vertical", vehicle_input::steeringWheel};
    return names;
}

float InputState::axis(std::string_view name) const {
    // A pulse replaces the held value and is not added to it: with 0.5 held and a pulse of 0, this
    // gives 0 until endFrame, then 0.5 again.
    if (auto pulse = pulses_.find(name); pulse != pulses_.end()) return pulse->second;
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void InputState::setKey(const std::string& name, bool held) {
    if (held) {
        // insert is true only for a key not yet held, so a repeated press does not count as going
        // down again.
        if (held_.insert(name).second) down_.insert(name);
    } else {
        held_.erase(name);
    }
}

}  // namespace engine
