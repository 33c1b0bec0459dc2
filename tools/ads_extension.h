// The advertising and web services every headless host gets (ads_extension.cpp).
#pragma once

namespace tools {

// For playing rather than scripted runs: hosts made after this call fetch
// over the real HTTP client and append analytics events to the data
// directory's file, instead of scripted web answers and the in-memory sink.
// The ad networks stay simulated either way.
void useLiveWebAndAnalytics(bool on);

}  // namespace tools
