#include "services/ad_simulation.h"

namespace services_impl {

AdSimulation::AdSimulation() {
    primary_.setNextShow(&next_);
    secondary_.setNextShow(&next_);
}

void AdSimulation::setLatency(double seconds) {
    primary_.setLatency(seconds);
    secondary_.setLatency(seconds);
}

void AdSimulation::setShowSeconds(double seconds) {
    primary_.setShowSeconds(seconds);
    secondary_.setShowSeconds(seconds);
}

void AdSimulation::setTimeSource(const std::function<double()>& now) {
    primary_.setTimeSource(now);
    secondary_.setTimeSource(now);
}

void AdSimulation::setAppPauseHook(const std::function<void(bool)>& hook) {
    primary_.setAppPauseHook(hook);
    secondary_.setAppPauseHook(hook);
}

std::string AdSimulation::command(const std::vector<std::string>& w) {
    const std::string usage = "expected: ads primary|secondary fill|empty|error, or ads next complete|skip";
    if (w.size() != 2) return usage;
    if (w[0] == "next") {
        if (w[1] == "complete")
            next_.outcome = ShowOutcome::Complete;
        else if (w[1] == "skip")
            next_.outcome = ShowOutcome::Skip;
        else
            return usage;
        return {};
    }
    AdFill fill;
    if (w[1] == "fill")
        fill = AdFill::Fill;
    else if (w[1] == "empty")
        fill = AdFill::Empty;
    else if (w[1] == "error")
        fill = AdFill::Error;
    else
        return usage;
    if (w[0] == "primary")
        primary_.setFill(fill);
    else if (w[0] == "secondary")
        secondary_.setFill(fill);
    else
        return usage;
    return {};
}

}  // namespace services_impl
