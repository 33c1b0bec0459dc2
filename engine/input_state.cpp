/*
 * Looks up axis values by name and records key presses and releases.
 */
#include "engine/input_state.h"

namespace engine {

float InputState::axis(std::string_view name) const {
    if (auto pulse = pulses_.find(name); pulse != pulses_.end()) return pulse->second;
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void InputState::setKey(const std::string& name, bool held) {
    if (held) {
        // Repeated reports of a held key do not count as going down.
        if (held_.insert(name).second) down_.insert(name);
    } else {
        held_.erase(name);
    }
}

}  // namespace engine
