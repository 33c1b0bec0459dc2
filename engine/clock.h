// The runtime's clock: frame time, physics-step time, global time scale.
#pragma once

#include "platform/game_clock.h"

namespace engine {

class Clock final : public GameClock {
public:
    static constexpr float kFixedStep = 0.02f;
    // Longest frame the runtime simulates at once, so a stall does not spiral.
    static constexpr float kMaxFrame = 1.0f / 3.0f;

    float deltaTime() const override { return inStep_ ? kFixedStep : frameDelta_; }
    float unscaledDeltaTime() const override { return unscaledDelta_; }
    float fixedDeltaTime() const override { return kFixedStep; }
    float timeScale() const override { return scale_; }
    void setTimeScale(float s) override { scale_ = s < 0 ? 0 : s; }
    double time() const override { return time_; }
    double unscaledTime() const override { return unscaledTime_; }
    long long frameCount() const override { return frames_; }
    bool inPhysicsStep() const override { return inStep_; }

    // Starts a frame of `unscaled` real seconds; returns its scaled length.
    float beginFrame(float unscaled);
    void beginPhysicsStep() { inStep_ = true; }
    void endPhysicsStep() { inStep_ = false; }
    void reset() { *this = Clock{}; }

private:
    float frameDelta_ = 0, unscaledDelta_ = 0, scale_ = 1;
    double time_ = 0, unscaledTime_ = 0;
    long long frames_ = 0;
    bool inStep_ = false;
};

}  // namespace engine
