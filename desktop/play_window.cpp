// `throttle play` in a window, when a display is reachable.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/replay_button.h"
#include "desktop/sdl_audio.h"
#include "desktop/window_host.h"
#include "services/ad_simulation.h"
#include "tools/ads_extension.h"
#include "tools/autoplay.h"
#include "tools/command.h"
#include "tools/content_watch.h"
#include "tools/ghost_car.h"
#include "tools/headless_host.h"
#include "tools/level_start.h"
#include "tools/replay_session.h"
#include "tools/shot_plan.h"

namespace desktop {
namespace {

float number(const std::string& s) { return static_cast<float>(std::atof(s.c_str())); }

// Takes every `name` with its `count` values out of args; a short one sets `bad`.
void takeRepeated(std::vector<std::string>& args, const char* name, int count,
                  const std::function<void(const std::string*)>& take, const char* usage, bool& bad) {
    for (auto it = args.begin(); it != args.end();) {
        if (*it != name) {
            ++it;
            continue;
        }
        if (args.end() - it <= count) {
            std::fprintf(stderr, "play: %s needs %s\n", name, usage);
            bad = true;
            return;
        }
        take(&it[1]);
        it = args.erase(it, it + count + 1);
    }
}

// The autoplay bot plays the game on a thread of its own while the window
// draws: the two hand one baton back and forth, so exactly one of them runs
// at any time and the bot's frames are the window's frames.
class BotBaton {
public:
    // Window side: lets the bot play one frame and waits for it; false once the bot is done.
    bool playOneFrame() {
        std::unique_lock<std::mutex> lock(m_);
        if (done_) return false;
        botTurn_ = true;
        cv_.notify_all();
        cv_.wait(lock, [&] { return !botTurn_; });
        return !done_;
    }
    // Bot side, after each of its frames: hands the turn back and waits for the next.
    void frameDone() {
        std::unique_lock<std::mutex> lock(m_);
        botTurn_ = false;
        cv_.notify_all();
        cv_.wait(lock, [&] { return botTurn_; });
        if (stop_) throw Stopped{};
    }
    void waitForFirstTurn() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return botTurn_; });
        if (stop_) throw Stopped{};
    }
    void finished() {
        std::lock_guard<std::mutex> lock(m_);
        done_ = true;
        botTurn_ = false;
        cv_.notify_all();
    }
    // Window side, when the window closes first: the bot stops at its next frame.
    void stop() {
        std::unique_lock<std::mutex> lock(m_);
        if (done_) return;
        stop_ = true;
        botTurn_ = true;
        cv_.notify_all();
        cv_.wait(lock, [&] { return done_; });
    }
    struct Stopped {};

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool botTurn_ = false, done_ = false, stop_ = false;
};

// "low", "medium", "high": the quality levels the settings' presets store.
int graphicsLevel(const std::string& name) {
    if (name == "low") return 1;
    if (name == "medium") return 3;
    if (name == "high") return 4;
    return -2;
}

// A player at a window meets the frequency cap a real network's dashboard would set.
bool takeInterstitialGap(std::vector<std::string>& args, double& gap) {
    std::string gapText = takeOption(args, "--ads-interstitial-gap", "60");
    char* gapEnd = nullptr;
    gap = std::strtod(gapText.c_str(), &gapEnd);
    if (gapText.empty() || *gapEnd != '\0' || !(gap >= 0) || !std::isfinite(gap)) {
        std::fprintf(stderr, "play: --ads-interstitial-gap needs SECONDS (0 or more), not '%s'\n", gapText.c_str());
        return false;
    }
    return true;
}

// --click-after SECONDS X Y and --hold-key FROM TO KEY, as often as wanted:
// synthesized left clicks and keys held between two times of play.
bool takeInputHooks(std::vector<std::string>& args, WindowOptions& w) {
    bool bad = false;
    takeRepeated(
        args, "--click-after", 3,
        [&](const std::string* v) {
            w.clicks.push_back({number(v[0]), number(v[1]), number(v[2])});
        },
        "SECONDS X Y", bad);
    takeRepeated(
        args, "--hold-key", 3,
        [&](const std::string* v) {
            static const char* const keys[] = {"UpArrow", "DownArrow", "LeftArrow", "RightArrow", "LeftShift", "Space"};
            if (std::find(std::begin(keys), std::end(keys), v[2]) == std::end(keys)) {
                std::fprintf(
                    stderr,
                    "play: --hold-key takes UpArrow DownArrow LeftArrow RightArrow LeftShift or Space, not '%s'\n",
                    v[2].c_str());
                bad = true;
                return;
            }
            w.holds.push_back({number(v[0]), number(v[1]), v[2]});
        },
        "FROM TO KEY", bad);
    std::sort(w.clicks.begin(), w.clicks.end(), [](auto& a, auto& b) { return a.after < b.after; });
    return !bad;
}

// --screenshot-after SECONDS FILE, or --shot NAME FILE: one of the screenshot plans, photographed into FILE.
bool takeShotOptions(std::vector<std::string>& args, WindowOptions& w, const tools::ShotPlan*& plan) {
    for (auto it = std::find(args.begin(), args.end(), "--screenshot-after"); it != args.end();) {
        if (args.end() - it < 3) {
            std::fprintf(stderr, "play: --screenshot-after needs SECONDS FILE\n");
            return false;
        }
        w.screenshotAfter = static_cast<float>(std::atof(it[1].c_str()));
        w.screenshotFile = it[2];
        args.erase(it, it + 3);
        break;
    }
    if (auto it = std::find(args.begin(), args.end(), "--shot"); it != args.end()) {
        if (args.end() - it < 3 || !(plan = tools::findShotPlan(it[1]))) {
            std::fprintf(stderr, "play: --shot needs NAME FILE; the names are");
            for (const auto& p : tools::shotPlans()) std::fprintf(stderr, " %s", p.name.c_str());
            std::fprintf(stderr, "\n");
            return false;
        }
        w.screenshotAfter = plan->shotAt;
        w.screenshotFile = it[2];
        args.erase(it, it + 3);
    }
    return true;
}

// Everything `throttle play` takes in a window, beside the host's own options.
struct PlayOptions {
    WindowOptions window;
    double interstitialGap = 60;
    const tools::ShotPlan* plan = nullptr;
    tools::LevelChoice level;
    std::string firstScreen;
    bool watch = false;
};

bool takeWindowOptions(std::vector<std::string>& args, PlayOptions& p) {
    WindowOptions& w = p.window;
    w.width = std::atoi(takeOption(args, "--width", "1280").c_str());
    w.height = std::atoi(takeOption(args, "--height", "720").c_str());
    w.fullscreen = takeFlag(args, "--fullscreen");
    w.android = takeOption(args, "--platform", "desktop") == "android";
    if (!takeInputHooks(args, w) || !takeShotOptions(args, w, p.plan)) return false;
    w.printScreens = takeFlag(args, "--print-screens");
    w.debugOverlay = takeFlag(args, "--debug-overlay");
    w.fromScreen = takeOption(args, "--from-screen");
    std::string report = takeOption(args, "--frame-report");
    if (!report.empty()) w.frameReportAfter = static_cast<float>(std::atof(report.c_str()));
    if (std::string g = takeOption(args, "--graphics"); !g.empty()) {
        w.graphics = graphicsLevel(g);
        if (w.graphics < -1) {
            std::fprintf(stderr, "play: --graphics takes low, medium or high, not '%s'\n", g.c_str());
            return false;
        }
    }
    w.bareFrame = takeFlag(args, "--bare-frame");
    // "high,medium,low,bare": the frame measurement's variants, taking turns.
    if (std::string turns = takeOption(args, "--graphics-turns"); !turns.empty()) {
        for (std::size_t from = 0; from <= turns.size();) {
            std::size_t to = turns.find(',', from);
            if (to == std::string::npos) to = turns.size();
            const std::string name = turns.substr(from, to - from);
            const int level = name == "bare" ? 0 : graphicsLevel(name);
            if (level < 0) {
                std::fprintf(stderr, "play: --graphics-turns takes low, medium, high and bare, not '%s'\n",
                             name.c_str());
                return false;
            }
            w.graphicsTurns.push_back(level);
            from = to + 1;
        }
    }
    w.botDriven = takeFlag(args, "--autoplay");
    p.watch = takeFlag(args, "--watch");
    p.firstScreen = takeOption(args, "--start-screen", tools::HeadlessHost::kFirstScreen);
    if (std::string error; !tools::takeLevelOption(args, p.level, error)) {
        std::fprintf(stderr, "play: %s\n", error.c_str());
        return false;
    }
    if (!args.empty()) {
        std::fprintf(stderr, "play: unknown argument '%s'\n", args.front().c_str());
        return false;
    }
    return true;
}

// The game's first screen: a screenshot plan's, a level's or the named one. 0, or the exit code.
int startGame(tools::HeadlessHost& host, const PlayOptions& p, std::unique_ptr<tools::ShotDirector>& director) {
    std::string error;
    if (p.plan) {
        director = std::make_unique<tools::ShotDirector>(host, *p.plan);
        if (director->start(error)) return 0;
    } else if (p.level.mode) {
        if (tools::startLevel(host, p.level, error)) return 0;
    } else {
        if (host.launch(p.firstScreen)) return 0;
        std::fprintf(stderr, "play: cannot load the screen '%s'\n", p.firstScreen.c_str());
        return 1;
    }
    std::fprintf(stderr, "play: %s\n", error.c_str());
    return 2;
}

// The autoplay bot plays on its thread while the window draws its frames.
int playWithBot(tools::HeadlessHost& host, const WindowOptions& w, const WindowParts& parts,
                const std::function<Vector2()>& beforeFrame) {
    BotBaton baton;
    host.runtime().afterFrame = [&] { baton.frameDone(); };
    std::thread bot([&] {
        try {
            baton.waitForFirstTurn();
            tools::AutoplayOptions o;
            o.progress = false;
            tools::Autoplay(host, o).run();
        } catch (const BotBaton::Stopped&) {
        }
        host.runtime().afterFrame = nullptr;
        baton.finished();
    });
    int code = runWindow(host.runtime(), w, parts, [&](float) {
        beforeFrame();
        if (!baton.playOneFrame() && services().app) services().app->quit();
    });
    baton.stop();
    bot.join();
    return code;
}

int playInWindow(std::vector<std::string>& args, tools::HostOptions options, const std::string& content,
                 const std::string& dataDir) {
    PlayOptions p;
    if (!takeInterstitialGap(args, p.interstitialGap)) return 2;
    if (!displayAvailable()) return -1;
    if (!takeWindowOptions(args, p)) return 2;
    WindowOptions& w = p.window;
    w.dataDir = dataDir;
    SdlAudio audio(content + "/sounds");
    options.adapt = [&](Services& s) { s.audio = &audio; };
    const std::vector<std::string> contentDirs = options.contentDirs;
    w.contentDirs = contentDirs;
    tools::HeadlessHost host(std::move(options));
    if (w.android) host.app().setPlatform(RuntimePlatform::Android);
    WindowParts parts;
    parts.shell = &host.app();
    if (services_impl::AdSimulation* ads = tools::adSimulation(host)) {
        ads->primary().setInterstitialGap(p.interstitialGap);
        parts.ads = &ads->primary();
        parts.videoAds = &ads->secondary();
    }
    std::unique_ptr<tools::ShotDirector> director;
    if (int code = startGame(host, p, director)) return code;
    // Every drive is kept in the data folder's replays/: each level's best and the last few.
    std::optional<tools::DriveRecorder> recorder;
    if (!w.botDriven && !p.plan)
        recorder.emplace(host, content, dataDir + "/replays", tools::DriveRecorder::Keep::BestAndLast);
    // The ghost of the level's best run, or of the last attempt on a retry, unless the player turned ghosts off.
    std::optional<tools::GhostCar> ghost;
    if (recorder) ghost.emplace(host, content, dataDir + "/replays", &*recorder);
    std::optional<ReplayButton> replayButton;
    if (recorder) replayButton.emplace(host, *recorder, content, &audio);
    std::optional<tools::ContentWatch> watch;
    if (p.watch) watch.emplace(host, contentDirs);
    // The watch keeps to the wall clock: a slow frame's time is cut short for the game, not for it.
    auto lastWatch = std::chrono::steady_clock::now();
    // The rules judge what the camera sees (the target pointer) by the picture's shape.
    auto beforeFrame = [&] {
        int pw = w.width, ph = w.height;
        if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GetWindowSize(window, &pw, &ph);
        if (ph > 0) host.app().setScreenAspect(static_cast<float>(pw) / static_cast<float>(ph));
        if (watch) {
            const auto now = std::chrono::steady_clock::now();
            watch->frame(std::chrono::duration<double>(now - lastWatch).count());
            lastWatch = now;
        }
        return Vector2{static_cast<float>(pw), static_cast<float>(ph)};
    };
    if (w.botDriven) return playWithBot(host, w, parts, beforeFrame);
    return runWindow(host.runtime(), w, parts, [&](float dt) {
        Vector2 size = beforeFrame();
        if (director) director->frame(dt, size);
        host.frame(dt);
        if (replayButton) replayButton->frame();
    });
}

[[maybe_unused]] const bool registered = tools::registerWindowPlay(&playInWindow);

}  // namespace
}  // namespace desktop
