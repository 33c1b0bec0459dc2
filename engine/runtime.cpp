/*
 * Owns the clock, scheduler, world, screens and input, installs them as the process's services and
 * drives them frame by frame. Each frame runs the due physics steps first, then the world's
 * update, network polls, scheduler and late update, and closes with the end-of-frame work.
 */
#include "engine/runtime.h"

#include "platform/ad_network.h"
#include "platform/prefs_store.h"
#include "platform/process_state.h"
#include "platform/video_ad_network.h"
#include "platform/web_fetch.h"

namespace engine {

Runtime::Runtime(const Services& adapters)
    : services_(adapters), scheduler_(clock_), world_(clock_, scheduler_), screens_(world_) {
    services_.clock = &clock_;
    services_.scheduler = &scheduler_;
    services_.loader = &screens_;
    services_.scene = &world_;
    services_.physicsObjects = &world_;
    services_.input = &input_;
    previous_ = installServices(services_);
}

Runtime::~Runtime() {
    // Objects go while this runtime's services are still installed, so their ending code can reach
    // them.
    world_.destroyAll();
    scheduler_.clear();
    installServices(previous_);
}

bool Runtime::launch(const std::string& firstScreen) { return screens_.switchTo(firstScreen); }

void Runtime::frame(float seconds) {
    if (beforeFrame) beforeFrame();
    float scaled = clock_.beginFrame(seconds);
    accumulator_ += scaled;
    const double step = Clock::kFixedStep;
    // Time short of a full step carries over: with a step of 0.02, a frame of 0.05 runs two and
    // leaves 0.01. The small tolerance keeps rounding from delaying a step that is due.
    while (accumulator_ + 1e-7 >= step) {
        accumulator_ -= step;
        if (beforeStep) beforeStep();
        world_.physicsStep(services_.physics);
        if (afterStep) afterStep();
    }
    world_.frame();
    if (services_.web) services_.web->poll();
    if (services_.ads) services_.ads->poll();
    if (services_.videoAds) services_.videoAds->poll();
    scheduler_.tick();
    world_.lateFrame();
    world_.endOfFrame();
    screens_.endOfFrame();
    if (services_.prefs) services_.prefs->endFrame();
    input_.endFrame();
    if (afterFrame) afterFrame();
}

void Runtime::run(float seconds, float fps) {
    long long n = static_cast<long long>(seconds * fps + 0.5f);
    for (long long i = 0; i < n; ++i) frame(1.0f / fps);
}

void Runtime::pause(bool paused) {
    world_.broadcastPause(paused);
    // Flushed after the broadcast, so that values components write on pause are included.
    if (paused && services_.prefs) services_.prefs->flush();
}

void Runtime::quit() {
    world_.broadcastQuit();
    if (services_.prefs) {
        services_.prefs->endFrame();
        services_.prefs->flush();
    }
}

bool Runtime::relaunch(const std::string& firstScreen) {
    quit();
    world_.destroyAll();
    scheduler_.clear();
    ProcessState::resetAll();
    clock_.reset();
    input_.clear();
    screens_.reset();
    // Leftover time from the previous run must not trigger a physics step in the new one.
    accumulator_ = 0;
    return launch(firstScreen);
}

}  // namespace engine
