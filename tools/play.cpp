// `throttle play`: the game. Until the window host takes this command over,
// the game runs headless over the player's real save store for a while, so
// a start-up over the real data can be tried from a shell.
#include <cstdio>
#include <cstdlib>

#include "services/sqlite_prefs.h"
#include "tools/command.h"
#include "tools/headless_host.h"

namespace {
int playMain(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;
    std::string dataDir = takeOption(args, "--data-dir", services_impl::defaultDataDir());
    std::string seconds = takeOption(args, "--seconds", "10");
    std::string content = contentDir(args);
    if (!args.empty()) {
        std::fprintf(stderr, "usage: throttle play [--data-dir DIR] [--content DIR] [--seconds N]\n");
        return 2;
    }
    char* end = nullptr;
    double run = std::strtod(seconds.c_str(), &end);
    if (end == seconds.c_str() || *end || run < 0) {
        std::fprintf(stderr, "throttle play: --seconds takes a number of seconds, not \"%s\"\n", seconds.c_str());
        return 2;
    }

    tools::HostOptions options;
    options.contentDirs = {content};
    options.logFile = services_impl::defaultStateDir() + "/throttle.log";
    options.openStore = [dataDir](DebugLog& log) -> std::unique_ptr<PrefsStore> {
        return services_impl::SqlitePrefs::open(dataDir, log);
    };
    tools::HeadlessHost host(std::move(options));
    if (!host.launch()) {
        std::fprintf(stderr, "throttle play: the first screen did not load (see %s/throttle.log)\n",
                     services_impl::defaultStateDir().c_str());
        return 1;
    }
    host.run(static_cast<float>(run));
    host.runtime().quit();
    std::printf(
        "throttle: no window in this build; ran the game headless for %g s over the save store in %s, "
        "ending on screen %s\n",
        run, dataDir.c_str(), host.runtime().screens().activeSceneName().c_str());
    return 0;
}
[[maybe_unused]] const bool registered =
    registerCommand({"play", "[--data-dir DIR] [--seconds N]", "play the game", &playMain});
}  // namespace
