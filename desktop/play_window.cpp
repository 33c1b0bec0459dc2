// `throttle play` in a window, when a display is reachable.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/sdl_audio.h"
#include "desktop/window_host.h"
#include "services/ad_simulation.h"
#include "tools/ads_extension.h"
#include "tools/autoplay.h"
#include "tools/command.h"
#include "tools/headless_host.h"

namespace desktop {
namespace {

int playInWindow(std::vector<std::string>& args, tools::HostOptions options, const std::string& content,
                 const std::string& dataDir) {
    // A player at a window meets the frequency cap a real network's dashboard would set.
    std::string gapText = takeOption(args, "--ads-interstitial-gap", "60");
    char* gapEnd = nullptr;
    double gap = std::strtod(gapText.c_str(), &gapEnd);
    if (gapText.empty() || *gapEnd != '\0' || !(gap >= 0) || !std::isfinite(gap)) {
        std::fprintf(stderr, "play: --ads-interstitial-gap needs SECONDS (0 or more), not '%s'\n", gapText.c_str());
        return 2;
    }
    if (!displayAvailable()) return -1;
    WindowOptions w;
    w.width = std::atoi(takeOption(args, "--width", "1280").c_str());
    w.height = std::atoi(takeOption(args, "--height", "720").c_str());
    w.fullscreen = takeFlag(args, "--fullscreen");
    w.android = takeOption(args, "--platform", "desktop") == "android";
    // --click-after SECONDS X Y, as often as wanted: synthesized left clicks.
    for (auto it = args.begin(); it != args.end();) {
        if (*it != "--click-after") {
            ++it;
            continue;
        }
        if (args.end() - it < 4) {
            std::fprintf(stderr, "play: --click-after needs SECONDS X Y\n");
            return 2;
        }
        w.clicks.push_back({static_cast<float>(std::atof(it[1].c_str())), static_cast<float>(std::atof(it[2].c_str())),
                            static_cast<float>(std::atof(it[3].c_str()))});
        it = args.erase(it, it + 4);
    }
    std::sort(w.clicks.begin(), w.clicks.end(), [](auto& a, auto& b) { return a.after < b.after; });
    for (auto it = std::find(args.begin(), args.end(), "--screenshot-after"); it != args.end();) {
        if (args.end() - it < 3) {
            std::fprintf(stderr, "play: --screenshot-after needs SECONDS FILE\n");
            return 2;
        }
        w.screenshotAfter = static_cast<float>(std::atof(it[1].c_str()));
        w.screenshotFile = it[2];
        args.erase(it, it + 3);
        break;
    }
    w.printScreens = takeFlag(args, "--print-screens");
    w.debugOverlay = takeFlag(args, "--debug-overlay");
    w.fromScreen = takeOption(args, "--from-screen");
    std::string report = takeOption(args, "--frame-report");
    if (!report.empty()) w.frameReportAfter = static_cast<float>(std::atof(report.c_str()));
    std::string first = takeOption(args, "--start-screen", tools::HeadlessHost::kFirstScreen);
    if (!args.empty()) {
        std::fprintf(stderr, "play: unknown argument '%s'\n", args.front().c_str());
        return 2;
    }
    w.dataDir = dataDir;
    SdlAudio audio(content + "/sounds");
    options.adapt = [&](Services& s) { s.audio = &audio; };
    tools::HeadlessHost host(std::move(options));
    if (w.android) host.app().setPlatform(RuntimePlatform::Android);
    if (services_impl::AdSimulation* ads = tools::adSimulation(host)) ads->primary().setInterstitialGap(gap);
    if (!host.launch(first)) {
        std::fprintf(stderr, "play: cannot load the screen '%s'\n", first.c_str());
        return 1;
    }
    return runWindow(host.runtime(), w, [&](float dt) { host.frame(dt); });
}

[[maybe_unused]] const bool registered = tools::registerWindowPlay(&playInWindow);

}  // namespace
}  // namespace desktop
