// `throttle check-content`: reads every screen of a content folder the way a
// load does, without running any of it, and lists every problem found.
#include "tools/check_content.h"

#include <cstdio>
#include <filesystem>

#include "engine/runtime.h"
#include "engine/screen_reader.h"
#include "frontend/Scenes.h"
#include "services/headless.h"
#include "services/log.h"
#include "services/memory_prefs.h"
#include "tools/command.h"

namespace tools {

std::vector<std::string> contentProblems(const std::string& dir) {
    // Nothing runs, but a component's constructor or validate hook may still
    // reach for a service: give it harmless headless ones.
    services_impl::MemoryPrefs prefs;
    services_impl::Log log;
    services_impl::HeadlessAppShell app;
    Services adapters;
    adapters.prefs = &prefs;
    adapters.log = &log;
    adapters.app = &app;
    engine::Runtime runtime(adapters);
    std::vector<std::string> errors = engine::checkContent(dir);
    // A folder with the first screen is a whole game, and the game's flow
    // reaches every one of its screens; a folder of other screens is a part
    // (a level pack, a test fixture) and needs none of them.
    engine::ScreenLoader& screens = runtime.screens();
    std::vector<std::string> registerErrors;
    engine::registerContentScreens(screens, dir, registerErrors);
    if (screens.hasScreen(sceneName(Scenes::Splash)))
        for (Scenes s :
             {Scenes::Splash, Scenes::MainMenu, Scenes::PlayerSelection, Scenes::LevelSelection, Scenes::Gameplay})
            if (!screens.hasScreen(sceneName(s)))
                errors.push_back(dir + ": no screen " + sceneName(s) +
                                 " (the game needs all five: Splash, MainMenu, "
                                 "PlayerSelection, LevelSelection, Gameplay)");
    return errors;
}

}  // namespace tools

namespace {

int checkContentMain(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    std::string dir = contentDir(args);
    if (!args.empty()) {
        std::fprintf(stderr, "check-content: unexpected argument '%s'\nusage: throttle check-content [--content DIR]\n",
                     args.front().c_str());
        return 2;
    }
    std::size_t screens = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") ++screens;
    std::vector<std::string> errors = tools::contentProblems(dir);
    for (const std::string& e : errors) std::printf("%s\n", e.c_str());
    if (errors.empty()) {
        std::printf("check-content: %zu screen file%s in %s, no errors\n", screens, screens == 1 ? "" : "s",
                    dir.c_str());
        return 0;
    }
    std::printf("check-content: %zu error%s in %s\n", errors.size(), errors.size() == 1 ? "" : "s", dir.c_str());
    return 1;
}

[[maybe_unused]] const bool registered = registerCommand(
    {"check-content", "[--content DIR]", "check every screen file without running it", &checkContentMain});

}  // namespace
