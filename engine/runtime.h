// The runtime: world, clock, scheduler, screens and input, driven frame by frame by a host.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/clock.h"
#include "engine/input_state.h"
#include "engine/scheduler.h"
#include "engine/screens.h"
#include "engine/world.h"
#include "platform/services.h"

class PhysicsHost;

namespace engine {

class Runtime {
public:
    // `adapters` holds the host's platform services; the runtime adds its own
    // clock, scheduler, loader, scene and input and installs the whole set.
    explicit Runtime(const Services& adapters);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    World& world() { return world_; }
    Clock& clock() { return clock_; }
    TaskScheduler& scheduler() { return scheduler_; }
    ScreenLoader& screens() { return screens_; }
    InputState& input() { return input_; }
    const Services& services() const { return services_; }
    void setPhysics(PhysicsHost* physics) {
        services_.physics = physics;
        installServices(services_);
    }
    PhysicsHost* physics() const { return services_.physics; }

    // Loads the first screen; false when it cannot be loaded.
    bool launch(const std::string& firstScreen);
    // One frame of `seconds` real time: physics steps as the scaled time
    // needs, onFrame, web and ad-network polling, timed calls and tasks, onLateFrame, then
    // destruction, screen switches and the store's frame commit.
    void frame(float seconds);
    // Runs frames at `fps` for `seconds` of real time.
    void run(float seconds, float fps = 60.0f);
    // The app goes to the background (true) or comes back; going away commits the store.
    void pause(bool paused);
    // Quit hooks run and the store is committed; the world stays until destroyed.
    void quit();
    // quit, then reset every piece of process-wide state and launch again
    // over the same store, as a new process would.
    bool relaunch(const std::string& firstScreen);

    // Called at the start of every frame, before physics (the bot's inputs).
    std::function<void()> beforeFrame;
    // Called at the end of every frame, and around each fixed step (benchmarks time them).
    std::function<void()> afterFrame, beforeStep, afterStep;

    // The scaled time carried into the next frame that no fixed step took
    // yet: which frames get a step depends on it, so a replay starts from it.
    double stepRemainder() const { return accumulator_; }
    void setStepRemainder(double seconds) { accumulator_ = seconds; }

private:
    Services services_;
    Services previous_;
    Clock clock_;
    TaskScheduler scheduler_;
    World world_;
    ScreenLoader screens_;
    InputState input_;
    double accumulator_ = 0;
};

}  // namespace engine
