/*
 * Turns the words of a scripted command into settings on two simulated ad networks. Latency, show
 * time, time source and pause hook go to both, while the interstitial gap, consent and adapter
 * settings go to the primary alone. Each branch of command() checks its value before applying it,
 * so a refused command changes nothing and returns the usage text.
 */
#include "services/ad_simulation.h"

#include <cstdlib>
#include <utility>

namespace services_impl {

// Both networks get the address of the one next_, so an outcome is set in a single place for
// either of them. next_ is declared before them and so outlives them on destruction.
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

namespace {
// The whole text must be a number from 0 to 3600: "1.5" passes, while "1.5s" stops strtod at the s
// and is refused. Empty text needs its own test, since strtod then ends on the terminator just as
// after a full parse. !(v >= 0) also refuses NaN, which v < 0 would let through. out is untouched
// on failure.
bool seconds(const std::string& text, double& out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= 0) || v > 3600) return false;
    out = v;
    return true;
}

bool consentStatus(const std::string& text, ConsentStatus& out) {
    static const std::pair<const char*, ConsentStatus> names[] = {{"unknown", ConsentStatus::Unknown},
                                                                  {"not-required", ConsentStatus::NotRequired},
                                                                  {"required", ConsentStatus::Required},
                                                                  {"obtained", ConsentStatus::Obtained}};
    for (auto& [name, status] : names)
        if (text == name) {
            out = status;
            return true;
        }
    return false;
}
}  // namespace

std::string AdSimulation::command(const std::vector<std::string>& w) {
    const std::string usage =
        "expected: ads primary|secondary fill|empty|error, ads next complete|skip, ads latency SECONDS, "
        "ads show-time SECONDS, ads interstitial-gap SECONDS, ads consent unknown|not-required|required|obtained, ads "
        "consent-form yes|no, "
        "or ads adapter NAME ready|not-ready";
    if (w.size() == 3 && w[0] == "adapter" && (w[2] == "ready" || w[2] == "not-ready")) {
        // One adapter in the map from now on: QA checks the start-up with other mediation set-ups.
        primary_.setAdapters({{w[1], w[2] == "ready" ? AdapterState::Ready : AdapterState::NotReady,
                               "adapter " + w[1] + " (simulated)"}});
        return {};
    }
    // Only the adapter command has three words, so one with a bad state word ends here too.
    if (w.size() != 2) return usage;
    double s = 0;
    if (w[0] == "latency") {
        if (!seconds(w[1], s)) return usage;
        setLatency(s);
        return {};
    }
    if (w[0] == "interstitial-gap") {
        if (!seconds(w[1], s)) return usage;
        primary_.setInterstitialGap(s);
        return {};
    }
    if (w[0] == "show-time") {
        if (!seconds(w[1], s)) return usage;
        setShowSeconds(s);
        return {};
    }
    if (w[0] == "consent") {
        ConsentStatus status;
        if (!consentStatus(w[1], status)) return usage;
        primary_.setConsentStatus(status);
        return {};
    }
    if (w[0] == "consent-form") {
        if (w[1] != "yes" && w[1] != "no") return usage;
        primary_.setConsentFormAvailable(w[1] == "yes");
        return {};
    }
    if (w[0] == "next") {
        if (w[1] == "complete")
            next_.outcome = ShowOutcome::Complete;
        else if (w[1] == "skip")
            next_.outcome = ShowOutcome::Skip;
        else
            return usage;
        return {};
    }
    // What is left must name a network. The fill word is checked first and the network second, and
    // nothing is set until both are known.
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
