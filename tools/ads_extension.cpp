// The simulated ad networks and the scripted web service in every headless
// run, and the script commands that drive them:
//   ads primary|secondary fill|empty|error     ads next complete|skip
//   net URL ok "BODY"                          net URL error
#include "tools/ads_extension.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/ad_simulation.h"
#include "services/curl_web_fetch.h"
#include "services/file_analytics.h"
#include "services/scripted_web.h"
#include "tools/command.h"
#include "tools/headless_host.h"
#include "tools/script_commands.h"

namespace tools {
namespace {

bool liveWebAndAnalytics = false;
std::string liveDataDir;  // where the analytics file goes: the game's data directory
// "ads ..." commands every new host starts with (from the command line).
std::vector<std::vector<std::string>>& presetCommands() {
    static std::vector<std::vector<std::string>> commands;
    return commands;
}

class AdsExtension;

// The extension each living host got, as its factory made it: the script
// commands and the window reach the simulation through this, typed.
std::mutex installedMutex;
std::map<const HeadlessHost*, AdsExtension*>& installed() {
    static std::map<const HeadlessHost*, AdsExtension*> byHost;
    return byHost;
}

class AdsExtension final : public HostExtension {
public:
    explicit AdsExtension(const HeadlessHost& host) : host_(host) {
        std::lock_guard<std::mutex> lock(installedMutex);
        installed()[&host_] = this;
    }
    ~AdsExtension() override {
        std::lock_guard<std::mutex> lock(installedMutex);
        installed().erase(&host_);
    }
    AdsExtension(const AdsExtension&) = delete;
    AdsExtension& operator=(const AdsExtension&) = delete;

    void provide(Services& adapters) override {
        for (const auto& words : presetCommands()) sim.command(words);
        adapters.ads = &sim.primary();
        adapters.videoAds = &sim.secondary();
        adapters.web = &web;
        if (liveWebAndAnalytics) {
            live = std::make_unique<services_impl::CurlWebFetch>(services_impl::WebLimits{}, adapters.log);
            adapters.web = live.get();
            if (analytics.open(services_impl::FileAnalytics::defaultPath(liveDataDir))) adapters.analytics = &analytics;
        }
    }
    void attach(engine::Runtime& runtime) override {
        // A shown full-screen ad takes the app to the background, as on a phone.
        sim.setAppPauseHook([&runtime](bool paused) { runtime.pause(paused); });
    }
    void relaunching() override { sim.restart(); }

    services_impl::AdSimulation sim;
    services_impl::ScriptedWeb web;
    std::unique_ptr<services_impl::CurlWebFetch> live;
    services_impl::FileAnalytics analytics;

private:
    const HeadlessHost& host_;
};

AdsExtension* installedIn(const HeadlessHost& host) {
    std::lock_guard<std::mutex> lock(installedMutex);
    auto it = installed().find(&host);
    return it == installed().end() ? nullptr : it->second;
}

constexpr const char* kName = "ads";

std::vector<std::string> texts(const std::vector<Word>& words) {
    std::vector<std::string> out;
    for (const Word& w : words) out.push_back(w.text);
    return out;
}

AdsExtension* of(HeadlessHost& host, std::string& failure) {
    AdsExtension* ext = installedIn(host);
    if (!ext) failure = "the simulated ad networks are not installed in this host";
    return ext;
}

[[maybe_unused]] const bool registered =
    registerHostExtension(kName, [](HeadlessHost& host) { return std::make_unique<AdsExtension>(host); }) &&
    registerScriptCommand("ads",
                          [](HeadlessHost& host, const std::vector<Word>& args, std::string& failure) {
                              AdsExtension* ext = of(host, failure);
                              if (!ext) return false;
                              failure = ext->sim.command(texts(args));
                              return failure.empty();
                          }) &&
    registerScriptCommand("net", [](HeadlessHost& host, const std::vector<Word>& args, std::string& failure) {
        AdsExtension* ext = of(host, failure);
        if (!ext) return false;
        failure = ext->web.command(texts(args));
        return failure.empty();
    });

}  // namespace

void useLiveWebAndAnalytics(bool on, const std::string& dataDir) {
    liveWebAndAnalytics = on;
    liveDataDir = dataDir;
}

std::string takeAdOptions(std::vector<std::string>& args) {
    for (const char* network : {"primary", "secondary"}) {
        std::string value = takeOption(args, std::string("--ads-") + network);
        if (value.empty()) continue;
        std::vector<std::string> words{network, value};
        services_impl::AdSimulation probe;
        if (std::string bad = probe.command(words); !bad.empty())
            return "--ads-" + std::string(network) + ": expected fill, empty or error, not '" + value + "'";
        presetCommands().push_back(std::move(words));
    }
    return {};
}

services_impl::AdSimulation* adSimulation(HeadlessHost& host) {
    AdsExtension* ext = installedIn(host);
    return ext ? &ext->sim : nullptr;
}

}  // namespace tools
