// Frame time, physics-step time and the global time scale.
#pragma once

class GameClock {
public:
    virtual ~GameClock() = default;
    // Scaled seconds of the current frame; during a physics step, the step's length.
    virtual float deltaTime() const = 0;
    virtual float unscaledDeltaTime() const = 0;
    // Scaled seconds of one physics step (0.02 s of game time at scale 1).
    virtual float fixedDeltaTime() const = 0;
    virtual float timeScale() const = 0;
    // 0 freezes physics, timed calls and task waits; per-frame easing multiplies by it.
    virtual void setTimeScale(float scale) = 0;
    // Scaled seconds since launch.
    virtual double time() const = 0;
    virtual double unscaledTime() const = 0;
    virtual long long frameCount() const = 0;
    // True while the runtime delivers physics steps and their trigger contacts.
    virtual bool inPhysicsStep() const = 0;
};
