// `throttle autoplay` and `throttle play`: the game from a real save store.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/log.h"
#include "services/sqlite_prefs.h"
#include "tools/ads_extension.h"
#include "tools/autoplay.h"
#include "tools/command.h"
#include "tools/headless_host.h"
#include "tools/temp_dir.h"


namespace tools {
namespace {

HostOptions gameOptions(const std::string& content, const std::string& dataDir) {
    HostOptions o;
    o.contentDirs = {content};
    o.console = HostOptions::Console::Errors;
    o.logFile = services_impl::defaultStateDir() + "/throttle.log";
    o.openStore = [dataDir](DebugLog& log) -> std::unique_ptr<PrefsStore> {
        return services_impl::SqlitePrefs::open(dataDir, log);
    };
    return o;
}

int autoplay(std::vector<std::string> args, bool quiet) {
    std::string content = contentDir(args);
    std::string dataDir = takeOption(args, "--data-dir");
    AutoplayOptions options;
    options.numbered = std::atoi(takeOption(args, "--levels", "-1").c_str());
    options.chase = std::atoi(takeOption(args, "--chase", "-1").c_str());
    options.progress = !takeFlag(args, "--quiet") && !quiet;
    if (std::string bad = takeAdOptions(args); !bad.empty()) {
        std::fprintf(stderr, "autoplay: %s\n", bad.c_str());
        return 2;
    }
    if (!args.empty()) {
        std::fprintf(stderr, "autoplay: unknown argument '%s'\n", args.front().c_str());
        return 2;
    }
    // A new player by default: a save store of its own that nothing else has touched.
    std::unique_ptr<TempDir> fresh;
    if (dataDir.empty()) {
        fresh = std::make_unique<TempDir>("throttle-autoplay");
        dataDir = fresh->path();
    }
    HeadlessHost host(gameOptions(content, dataDir));
    if (!host.contentErrors().empty()) {
        std::fprintf(stderr, "autoplay: the content has errors; run throttle check-content\n");
        return 1;
    }
    Autoplay bot(host, options);
    bool ok = bot.run();
    std::printf("%s", bot.summary().c_str());
    std::size_t done = 0;
    for (auto& r : bot.results()) done += r.completed;
    std::printf("%zu passed, %zu failed\n", done, bot.results().size() - done);
    return ok ? 0 : 1;
}

int autoplayMain(const std::vector<std::string>& args) { return autoplay(args, false); }

int playMain(const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    bool headless = takeFlag(args, "--headless");
    if (std::string bad = takeAdOptions(args); !bad.empty()) {
        std::fprintf(stderr, "play: %s\n", bad.c_str());
        return 2;
    }
    if (!headless && windowPlay()) {
        // A player in a window gets the real web (cross-promotion) and the analytics file.
        useLiveWebAndAnalytics(true);
        std::string content = contentDir(args);
        std::string dataDir = takeOption(args, "--data-dir", services_impl::defaultDataDir());
        int rc = windowPlay()(args, gameOptions(content, dataDir), content, dataDir);
        if (rc >= 0) return rc;
        useLiveWebAndAnalytics(false);
    }
    std::printf("throttle: no display; the autoplay plays the game instead\n");
    return autoplay(args, false);
}

}  // namespace

WindowPlay& windowPlaySlot() {
    static WindowPlay play = nullptr;
    return play;
}
bool registerWindowPlay(WindowPlay play) {
    windowPlaySlot() = play;
    return true;
}
WindowPlay windowPlay() { return windowPlaySlot(); }

namespace {
[[maybe_unused]] const bool registered =
    registerCommand({"autoplay", "[--data-dir DIR] [--levels N] [--chase N] [--quiet] [--ads-primary|--ads-secondary fill|empty|error]",
                     "play every level as a new player would", &autoplayMain}) &&
    registerCommand({"play", "[--data-dir DIR] [--width W --height H] [--fullscreen] [--platform android] "
                             "[--screenshot-after S FILE] [--start-screen NAME] [--from-screen NAME] [--click-after S X Y] "
                             "[--print-screens] [--debug-overlay] [--frame-report S] [--headless] [--ads-primary|--ads-secondary fill|empty|error]",
                     "play the game (in a window when there is a display)", &playMain});

}  // namespace
}  // namespace tools
