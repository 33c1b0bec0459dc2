// `throttle autoplay` and `throttle play`: the game from a real save store.
#include <unistd.h>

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
#include "tools/check_content.h"
#include "tools/command.h"
#include "tools/headless_host.h"
#include "tools/level_start.h"
#include "tools/replay_session.h"
#include "tools/temp_dir.h"

namespace tools {
namespace {

HostOptions gameOptions(const std::string& content, const std::string& dataDir) {
    HostOptions o;
    o.contentDirs = {content};
    o.console = HostOptions::Console::Errors;
    o.logFile = services_impl::defaultStateDir() + "/throttle.log";
    o.openStore = [dataDir](DebugLog& log) -> OpenedStore { return services_impl::SqlitePrefs::open(dataDir, log); };
    return o;
}

// Resident memory of this process in bytes.
std::size_t residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Whole new-player games one after another in this process, each over a new
// store. Two games warm the process up (the allocator settles into its
// arenas during the second: about 1.5 MiB once, then nothing); the resident
// memory then is the baseline, and `minutes` more of game time are played.
// Growth beyond 5 % by the end fails.
int soak(const std::string& content, AutoplayOptions options, double minutes) {
    options.progress = false;
    constexpr int kWarmUpGames = 2;
    double played = 0, measured = 0;
    std::size_t baseline = 0, last = 0;
    int games = 0;
    bool ok = true;
    while (games < kWarmUpGames || measured < minutes * 60) {
        TempDir dir("throttle-soak");
        HeadlessHost host(gameOptions(content, dir.path()));
        Autoplay bot(host, options);
        ok = bot.run() && ok;
        played += host.elapsed();
        if (games >= kWarmUpGames) measured += host.elapsed();
        ++games;
        last = residentBytes();
        if (games == kWarmUpGames) baseline = last;
        std::printf("soak: game %d, %.1f minutes played, resident %.1f MiB\n", games, played / 60,
                    static_cast<double>(last) / (1 << 20));
    }
    const double growth = baseline ? (static_cast<double>(last) / static_cast<double>(baseline) - 1) * 100 : 0;
    std::printf(
        "soak: %.1f minutes of game time after %d warm-up games; resident %.1f MiB then, %.1f MiB at the end (%+.1f "
        "%%)\n",
        measured / 60, kWarmUpGames, static_cast<double>(baseline) / (1 << 20), static_cast<double>(last) / (1 << 20),
        growth);
    if (!ok) std::printf("soak: a game was not completed\n");
    return ok && growth <= 5.0 ? 0 : 1;
}

int autoplay(std::vector<std::string> args, bool quiet) {
    std::string content = contentDir(args);
    std::string dataDir = takeOption(args, "--data-dir");
    AutoplayOptions options;
    options.numbered = std::atoi(takeOption(args, "--levels", "-1").c_str());
    options.chase = std::atoi(takeOption(args, "--chase", "-1").c_str());
    options.progress = !takeFlag(args, "--quiet") && !quiet;
    const double loopMinutes = std::atof(takeOption(args, "--loop", "0").c_str());
    const std::string recordDir = takeOption(args, "--record");
    if (std::string bad = takeAdOptions(args); !bad.empty()) {
        std::fprintf(stderr, "autoplay: %s\n", bad.c_str());
        return 2;
    }
    if (!args.empty()) {
        std::fprintf(stderr, "autoplay: unknown argument '%s'\n", args.front().c_str());
        return 2;
    }
    // The same full check as check-content: a field-level error would
    // otherwise only show as a bot that cannot finish a level.
    if (std::vector<std::string> problems = contentProblems(content); !problems.empty()) {
        for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
        std::fprintf(stderr, "autoplay: the content has errors; run throttle check-content\n");
        return 1;
    }
    if (loopMinutes > 0) return soak(content, options, loopMinutes);
    // A new player by default: a save store of its own that nothing else has touched.
    std::unique_ptr<TempDir> fresh;
    if (dataDir.empty()) {
        fresh = std::make_unique<TempDir>("throttle-autoplay");
        dataDir = fresh->path();
    }
    HeadlessHost host(gameOptions(content, dataDir));
    std::unique_ptr<DriveRecorder> recorder;
    if (!recordDir.empty())
        recorder = std::make_unique<DriveRecorder>(host, content, recordDir, DriveRecorder::Keep::EveryDrive);
    Autoplay bot(host, options);
    bool ok = bot.run();
    std::printf("%s", bot.summary().c_str());
    if (recorder) {
        for (const std::string& e : recorder->errors()) std::fprintf(stderr, "autoplay: %s\n", e.c_str());
        std::printf("%zu replays written to %s\n", recorder->written().size(), recordDir.c_str());
        ok = ok && recorder->errors().empty();
    }
    std::size_t done = 0;
    for (auto& r : bot.results()) done += r.completed;
    std::printf("%zu passed, %zu failed\n", done, bot.results().size() - done);
    return ok ? 0 : 1;
}

int autoplayMain(const std::vector<std::string>& args) { return autoplay(args, false); }

// One level without a window: the bot drives it to its end, as the autoplay drives every level.
int playLevelHeadless(std::vector<std::string> args, const LevelChoice& level) {
    std::string content = contentDir(args);
    std::string dataDir = takeOption(args, "--data-dir");
    if (!args.empty()) {
        std::fprintf(stderr, "play: unknown argument '%s'\n", args.front().c_str());
        return 2;
    }
    std::unique_ptr<TempDir> fresh;
    if (dataDir.empty()) {
        fresh = std::make_unique<TempDir>("throttle-play");
        dataDir = fresh->path();
    }
    HeadlessHost host(gameOptions(content, dataDir));
    if (std::string error; !startLevel(host, level, error)) {
        std::fprintf(stderr, "play: %s\n", error.c_str());
        return 2;
    }
    std::printf("throttle: no display; the autoplay drives %s instead\n", levelName(level).c_str());
    host.frame();
    AutoplayOptions options;
    options.progress = false;
    Autoplay bot(host, options);
    LevelResult r = bot.playLevel(level.mode, level.number - 1);
    std::printf("%s: %s in %.1f s\n", levelName(level).c_str(), r.completed ? "completed" : "failed", r.seconds);
    return r.completed ? 0 : 1;
}

int playMain(const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    bool headless = takeFlag(args, "--headless");
    if (std::string bad = takeAdOptions(args); !bad.empty()) {
        std::fprintf(stderr, "play: %s\n", bad.c_str());
        return 2;
    }
    // Checked before a window opens, so a wrong level is reported the same way with and without one.
    std::vector<std::string> probe = args;
    LevelChoice level;
    if (std::string error; !takeLevelOption(probe, level, error)) {
        std::fprintf(stderr, "play: %s\n", error.c_str());
        return 2;
    }
    if (!headless && windowPlay()) {
        // A player in a window gets the real web (cross-promotion) and the analytics file beside the save.
        // The window takes its options from a copy: without a display the autoplay gets them all,
        // the save folder with them.
        std::vector<std::string> windowArgs = args;
        std::string content = contentDir(windowArgs);
        std::string dataDir = takeOption(windowArgs, "--data-dir", services_impl::defaultDataDir());
        useLiveWebAndAnalytics(true, dataDir);
        int rc = windowPlay()(windowArgs, gameOptions(content, dataDir), content, dataDir);
        if (rc >= 0) return rc;
        useLiveWebAndAnalytics(false);
    }
    // The autoplay stands in for a player without a window and meets no frequency cap.
    takeOption(args, "--ads-interstitial-gap");
    takeOption(probe, "--ads-interstitial-gap");
    // Without a window there is no screen to show an edit on.
    takeFlag(probe, "--watch");
    takeFlag(args, "--watch");
    if (level.mode) {
        return playLevelHeadless(probe, level);
    }
    {
        std::vector<std::string> peek = args;
        const std::string dataDir = takeOption(peek, "--data-dir");
        std::printf("throttle: no display; the autoplay plays the game instead, %s\n",
                    dataDir.empty() ? "as a new player (--data-dir DIR plays on a saved game)"
                                    : ("on the save in " + dataDir).c_str());
    }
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
    registerCommand({"autoplay",
                     "[--data-dir DIR] [--levels N] [--chase N] [--quiet] [--loop MINUTES] [--record DIR] "
                     "[--ads-primary|--ads-secondary fill|empty|error]",
                     "play every level as a new player would", &autoplayMain}) &&
    registerCommand(
        {"play",
         "[--data-dir DIR] [--width W --height H] [--fullscreen] [--platform android] "
         "[--screenshot-after S FILE] [--start-screen NAME] [--from-screen NAME] [--click-after S X Y] "
         "[--hold-key FROM TO KEY] "
         "[--print-screens] [--debug-overlay] [--frame-report S] [--level takedown|chase N] [--watch] [--headless] "
         "[--ads-primary|--ads-secondary fill|empty|error] "
         "[--ads-interstitial-gap SECONDS]",
         "play the game (in a window when there is a display)", &playMain});

}  // namespace
}  // namespace tools
