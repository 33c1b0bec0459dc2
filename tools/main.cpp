// throttle: the game's executable. `throttle` alone plays.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/command.h"

namespace {
int usage() {
    std::printf("usage: throttle COMMAND [ARGS...]\n\ncommands:\n");
    for (const Command& c : commands())
        std::printf("  %-14s %-34s %s\n", c.name.c_str(), c.usage.c_str(), c.summary.c_str());
    // Status 2 marks a wrong command line; main drops it when help was asked for and returns 0.
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Without arguments the command is play with an empty list. Otherwise the first word is the
    // command and is removed, so "run a.txt" passes only a.txt on.
    std::string name = args.empty() ? "play" : args.front();
    if (!args.empty()) args.erase(args.begin());
    if (name == "help" || name == "--help" || name == "-h") {
        usage();
        return 0;
    }
    for (const Command& c : commands())
        if (c.name == name) return c.main(args);
    std::fprintf(stderr, "throttle: unknown command '%s'\n", name.c_str());
    return usage();
}
