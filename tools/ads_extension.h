// The advertising and web services every headless host gets (ads_extension.cpp).
#pragma once

#include <string>
#include <vector>

namespace services_impl {
class AdSimulation;
}

namespace tools {

class HeadlessHost;

// Takes the QA options "--ads-primary fill|empty|error" and
// "--ads-secondary fill|empty|error" out of a command line; hosts made
// afterwards start with them. Returns an error message for a bad value, else empty.
std::string takeAdOptions(std::vector<std::string>& args);

// The host's simulated ad networks (the window host draws what they show), or null.
services_impl::AdSimulation* adSimulation(HeadlessHost& host);

// For playing rather than scripted runs: hosts made after this call fetch
// over the real HTTP client and append analytics events to the data
// directory's file, instead of scripted web answers and the in-memory sink.
// The ad networks stay simulated either way.
void useLiveWebAndAnalytics(bool on, const std::string& dataDir = {});

}  // namespace tools
