/*
 * Reaches the host's services through a fresh lookup on every use, so a log that is not installed
 * drops the line and an absent app shell counts as unreachable.
 */
#include "ads/AdSupport.h"

#include <charconv>

#include "ads/AppOpenAdController.h"
#include "platform/app_shell.h"
#include "platform/debug_log.h"
#include "platform/services.h"

namespace ad_support {

AdNetwork* primary() { return services().ads; }
VideoAdNetwork* secondary() { return services().videoAds; }

bool reachable() {
    AppShell* app = services().app;
    if (!app) return false;
    NetworkReachability r = app->reachability();
    return r == NetworkReachability::ReachableViaCarrierDataNetwork ||
           r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

void info(std::string_view line) {
    if (DebugLog* log = services().log) log->info(line);
}

void error(std::string_view line) {
    if (DebugLog* log = services().log) log->error(line);
}

// format is the leading words, put in as they are, not a pattern with placeholders.
std::string paidLine(std::string_view format, const AdValue& v) {
    return std::string(format) + " paid " + std::to_string(v.value) + " " + v.currencyCode + ".";
}

// std::to_chars writes the shortest digits that read back as the same double: 0.1 gives "0.1",
// where std::to_string would give "0.100000".
std::string amountText(double amount) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(amount);
}

void markAdShowing() {
    if (AppOpenAdController* c = AppOpenAdController::Instance.get()) c->AdShowing = true;
}

}  // namespace ad_support
