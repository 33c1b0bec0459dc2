// Both simulated ad networks as a host installs them, sharing "the next
// shown ad", with the QA commands of scripted runs:
//   ads primary|secondary fill|empty|error     ads next complete|skip
//   ads latency SECONDS                        ads show-time SECONDS
//   ads interstitial-gap SECONDS (the primary's frequency cap; 0: none)
//   ads consent unknown|not-required|required|obtained
//   ads consent-form yes|no                    ads adapter NAME ready|not-ready
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/sim_ad_network.h"
#include "services/sim_video_ad_network.h"

namespace services_impl {

class AdSimulation {
public:
    AdSimulation();
    SimulatedAdNetwork& primary() { return primary_; }
    SimulatedVideoAdNetwork& secondary() { return secondary_; }
    const SimulatedAdNetwork& primary() const { return primary_; }
    const SimulatedVideoAdNetwork& secondary() const { return secondary_; }

    // Both networks at once.
    void setLatency(double seconds);
    void setShowSeconds(double seconds);
    void setTimeSource(const std::function<double()>& now);
    void setNextOutcome(ShowOutcome o) { next_.outcome = o; }
    // Wire to the runtime's pause(): a shown full-screen ad pauses the app and its close resumes it.
    void setAppPauseHook(const std::function<void(bool paused)>& hook);
    // Both networks hold shown ads open until the player closes them (the window host).
    void setPlayerCloses(bool on) {
        primary_.setPlayerCloses(on);
        secondary_.setPlayerCloses(on);
    }
    // Ends whichever network's held-open ad is on screen; false when none is.
    bool finishShow(ShowOutcome outcome) { return primary_.finishShow(outcome) || secondary_.finishShow(outcome); }

    // Both networks as a new process finds them; QA's configuration stays.
    void restart() {
        primary_.restart();
        secondary_.restart();
    }

    // Runs one "ads ..." command given its words after "ads"; returns an
    // error message, or empty when it was applied.
    std::string command(const std::vector<std::string>& words);

private:
    NextShow next_;
    SimulatedAdNetwork primary_;
    SimulatedVideoAdNetwork secondary_;
};

}  // namespace services_impl
