// Small helpers the ad components share: the networks and the log as the
// host installed them, reachability, and the texts of values in log lines.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ad_network.h"

class VideoAdNetwork;

namespace ad_support {
// The installed networks, or null: every caller then does nothing.
AdNetwork* primary();
VideoAdNetwork* secondary();
// Carrier data or local network.
bool reachable();
void info(std::string_view line);
void error(std::string_view line);
// "Interstitial ad paid {0} {1}." with the value and the currency code.
std::string paidLine(std::string_view format, const AdValue& v);
// A reward amount as the log shows it: "10", "2.5".
std::string amountText(double amount);
// The completion of a full-screen load of `format` ("Interstitial",
// "Rewarded", "Rewarded interstitial"): it logs how the network answered and
// hands a loaded ad to `loaded`. Failures are error lines, or info lines
// when failuresAsErrors is false.
template <class Ad>
AdLoadCallback<Ad> loadCompletion(std::string format, bool failuresAsErrors,
                                  std::function<void(std::shared_ptr<Ad>)> loaded) {
    return [format = std::move(format), failuresAsErrors, loaded = std::move(loaded)](std::shared_ptr<Ad> ad,
                                                                                      std::optional<AdError> err) {
        auto fail = [&](const std::string& line) { failuresAsErrors ? error(line) : info(line); };
        if (err) return fail(format + " ad failed to load an ad with error : " + err->toString());
        if (!ad) return fail("Unexpected error: " + format + " load event fired with null ad and null error.");
        info(format + " ad loaded with response : " + ad->responseInfo());
        loaded(std::move(ad));
    };
}
// Tells the app-open controller that the next resume returns from one of our ads.
void markAdShowing();
}  // namespace ad_support
