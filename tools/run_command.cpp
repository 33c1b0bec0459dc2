// `throttle run SCRIPT... [--content DIR]... [--data-dir DIR]`: scenario scripts, headless.
#include <cstdio>
#include <iostream>

#include "services/sqlite_prefs.h"
#include "tools/command.h"
#include "tools/runner.h"

namespace {
int runMain(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;
    tools::RunOptions options;
    // --content may be given more than once; the folders register in order.
    for (std::string dir; !(dir = takeOption(args, "--content")).empty();) options.contentDirs.push_back(dir);
    if (options.contentDirs.empty()) options.contentDirs.push_back(contentDir(args));
    options.verbose = takeFlag(args, "--verbose");
    options.dataDir = takeOption(args, "--data-dir");
    // The real save store, over a temporary folder of each script's own or --data-dir.
    options.openStore = [](const std::string& dir, DebugLog& log) -> tools::OpenedStore {
        return services_impl::SqlitePrefs::open(dir, log);
    };
    for (auto& a : args)
        if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "throttle run: unknown option %s\n", a.c_str());
            return 2;
        }
    if (args.empty()) {
        std::fprintf(stderr, "usage: throttle run SCRIPT... [--content DIR]... [--data-dir DIR] [--verbose]\n");
        return 2;
    }
    return tools::runScripts(args, options, std::cout);
}
[[maybe_unused]] const bool registered = registerCommand(
    {"run", "SCRIPT... [--content DIR] [--data-dir DIR] [--verbose]", "run scenario scripts headless", &runMain});
}  // namespace
