// `throttle replay FILE [--verify]`: a recorded drive checked headless, or watched in a window.
#include <cstdio>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "tools/command.h"
#include "tools/replay_session.h"

namespace tools {
namespace {

// Returns 0 when the drive verifies, 1 when it ends differently, and 2 when it could not be
// checked or shown at all. A window player's own code is passed on if it is not negative.
int replayMain(const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    const std::string content = contentDir(args);
    const bool verify = takeFlag(args, "--verify");
    // rfind with position 0 only matches at the start, so this is a prefix test: an option
    // standing before the file is refused, not opened as a file.
    if (args.empty() || args.front().rfind("--", 0) == 0) {
        std::fprintf(stderr, "replay: expected a replay file first%s%s\n", args.empty() ? "" : ", got ",
                     args.empty() ? "" : args.front().c_str());
        return 2;
    }
    const std::string file = args.front();
    args.erase(args.begin());
    // Leftover arguments are an error only here; without --verify they go to the window player,
    // which gets them unparsed.
    if (verify && !args.empty()) {
        std::fprintf(stderr, "replay: unknown argument '%s'\n", args.front().c_str());
        return 2;
    }
    replay::Replay r;
    std::string error;
    if (!replay::readFile(file, r, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 2;
    }
    if (!verify) {
        if (WindowReplay play = windowReplay()) {
            // A negative code means nothing was shown: it falls through to the same message as
            // having no player registered.
            const int code = play(r, content, args);
            if (code >= 0) return code;
        }
        std::fprintf(stderr, "replay: no display to watch %s on; --verify plays it headless\n", file.c_str());
        return 2;
    }
    PlaybackResult result = verifyReplay(r, content);
    if (!result.loaded) {
        std::fprintf(stderr, "replay: %s: %s\n", file.c_str(), result.error.c_str());
        return 2;
    }
    if (!result.matched) {
        std::printf("replay: %s: %s does not end as recorded\n%s", file.c_str(), r.header.level.c_str(),
                    result.report.c_str());
        return 1;
    }
    std::printf("replay: %s: %s %s in %.2f s, %+d coins, %zu cars at their recorded poses: verified\n", file.c_str(),
                r.header.level.c_str(), std::string(replay::outcomeName(r.header.outcome)).c_str(), r.header.seconds,
                r.header.coins, r.header.cars.size());
    return 0;
}

[[maybe_unused]] const bool registered =
    registerCommand({"replay",
                     "FILE [--verify] [--content DIR] [--camera chase|orbit|trackside] [--speed X] "
                     "[--width W --height H] [--screenshot-after SECONDS PNG]",
                     "watch a recorded drive in a window; --verify plays it headless and checks its end", &replayMain});

}  // namespace

namespace {
// A static inside a function is ready at its first call, so a player can register during static
// initialization whatever the order of the source files.
WindowReplay& slot() {
    static WindowReplay play = nullptr;
    return play;
}
}  // namespace

// The result lets a namespace-scope constant run the call, as `registered` does above. A later
// registration replaces the earlier one.
bool registerWindowReplay(WindowReplay play) {
    slot() = play;
    return true;
}
WindowReplay windowReplay() { return slot(); }

}  // namespace tools
