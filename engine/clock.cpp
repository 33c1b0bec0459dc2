/*
 * Limits a frame to 0..kMaxFrame before adding it, so unscaledTime_ too leaves out a stall's
 * excess.
 */
#include "engine/clock.h"

#include <algorithm>

namespace engine {

float Clock::beginFrame(float unscaled) {
    unscaled = std::clamp(unscaled, 0.0f, kMaxFrame);
    unscaledDelta_ = unscaled;
    frameDelta_ = unscaled * scale_;
    time_ += frameDelta_;
    unscaledTime_ += unscaled;
    ++frames_;
    return frameDelta_;
}

}  // namespace engine
