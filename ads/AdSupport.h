// Small helpers the ad components share: the networks and the log as the
// host installed them, reachability, and the texts of values in log lines.
#pragma once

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
// Tells the app-open controller that the next resume returns from one of our ads.
void markAdShowing();
}  // namespace ad_support
