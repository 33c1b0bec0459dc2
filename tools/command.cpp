/*
 * Keeps the table of sub-commands, which static initialisers fill and commands() sorts by name,
 * and takes options out of argument lists. The take helpers erase what they match, so a caller can
 * treat whatever is left as unknown.
 */
#include "tools/command.h"

#include <algorithm>
#include <filesystem>

namespace {
// A function-local static is built on first use, so registrations from other files' static
// initialisers find it ready in whatever order those run.
std::vector<Command>& registry() {
    static std::vector<Command> r;
    return r;
}
}  // namespace

bool registerCommand(Command c) {
    registry().push_back(std::move(c));
    return true;
}

const std::vector<Command>& commands() {
    auto& r = registry();
    std::sort(r.begin(), r.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return r;
}

std::string takeOption(std::vector<std::string>& args, const std::string& name, const std::string& fallback) {
    // A name in last place has no value after it, so it stays in args.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) {
            std::string v = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return v;
        }
    return fallback;
}

bool takeFlag(std::vector<std::string>& args, const std::string& name) {
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

std::string contentDir(std::vector<std::string>& args) {
    std::string dir = takeOption(args, "--content");
    if (!dir.empty()) return dir;
#ifdef THROTTLE_SOURCE_DIR
    if (std::filesystem::is_directory(THROTTLE_SOURCE_DIR "/content")) return THROTTLE_SOURCE_DIR "/content";
#endif
    return "content";
}
