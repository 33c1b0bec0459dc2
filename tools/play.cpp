// `throttle play`: the game. The window host takes over once it is built
// in; without it the game runs headless.
#include <cstdio>

#include "tools/command.h"

namespace {
int playMain(const std::vector<std::string>&) {
    std::printf("throttle: no screens are built in yet; see README.md\n");
    return 0;
}
[[maybe_unused]] const bool registered = registerCommand({"play", "[--data-dir DIR]", "play the game", &playMain});
}  // namespace
