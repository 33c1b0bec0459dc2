// `throttle play` in a window, when a display is reachable.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop/sdl_audio.h"
#include "desktop/window_host.h"
#include "tools/autoplay.h"
#include "tools/command.h"
#include "tools/headless_host.h"
#include "tools/level_start.h"
#include "tools/shot_plan.h"

namespace desktop {
namespace {

int playInWindow(std::vector<std::string>& args, tools::HostOptions options, const std::string& content,
                 const std::string& dataDir) {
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
    // --shot NAME FILE: one of the screenshot plans, photographed into FILE.
    const tools::ShotPlan* plan = nullptr;
    if (auto it = std::find(args.begin(), args.end(), "--shot"); it != args.end()) {
        if (args.end() - it < 3 || !(plan = tools::findShotPlan(it[1]))) {
            std::fprintf(stderr, "play: --shot needs NAME FILE; the names are");
            for (const auto& p : tools::shotPlans()) std::fprintf(stderr, " %s", p.name.c_str());
            std::fprintf(stderr, "\n");
            return 2;
        }
        w.screenshotAfter = plan->shotAt;
        w.screenshotFile = it[2];
        args.erase(it, it + 3);
    }
    w.printScreens = takeFlag(args, "--print-screens");
    w.debugOverlay = takeFlag(args, "--debug-overlay");
    w.fromScreen = takeOption(args, "--from-screen");
    std::string report = takeOption(args, "--frame-report");
    if (!report.empty()) w.frameReportAfter = static_cast<float>(std::atof(report.c_str()));
    std::string first = takeOption(args, "--start-screen", tools::HeadlessHost::kFirstScreen);
    tools::LevelChoice level;
    if (std::string error; !tools::takeLevelOption(args, level, error)) {
        std::fprintf(stderr, "play: %s\n", error.c_str());
        return 2;
    }
    if (!args.empty()) {
        std::fprintf(stderr, "play: unknown argument '%s'\n", args.front().c_str());
        return 2;
    }
    w.dataDir = dataDir;
    SdlAudio audio(content + "/sounds");
    options.adapt = [&](Services& s) { s.audio = &audio; };
    tools::HeadlessHost host(std::move(options));
    if (w.android) host.app().setPlatform(RuntimePlatform::Android);
    std::unique_ptr<tools::ShotDirector> director;
    if (plan) {
        director = std::make_unique<tools::ShotDirector>(host, *plan);
        if (std::string error; !director->start(error)) {
            std::fprintf(stderr, "play: %s\n", error.c_str());
            return 2;
        }
    } else if (level.mode) {
        if (std::string error; !tools::startLevel(host, level, error)) {
            std::fprintf(stderr, "play: %s\n", error.c_str());
            return 2;
        }
    } else if (!host.launch(first)) {
        std::fprintf(stderr, "play: cannot load the screen '%s'\n", first.c_str());
        return 1;
    }
    return runWindow(host.runtime(), w, [&](float dt) {
        // The rules judge what the camera sees (the target pointer) by the picture's shape.
        int pw = w.width, ph = w.height;
        if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GetWindowSize(window, &pw, &ph);
        if (ph > 0) host.app().setScreenAspect(static_cast<float>(pw) / static_cast<float>(ph));
        if (director) director->frame(dt, {static_cast<float>(pw), static_cast<float>(ph)});
        host.frame(dt);
    });
}

[[maybe_unused]] const bool registered = tools::registerWindowPlay(&playInWindow);

}  // namespace
}  // namespace desktop
