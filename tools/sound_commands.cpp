// Script expectations about the sound the game asked for:
//   expect sfx-volume OP NUMBER    the sound-effects volume (OP: == != < <= > >=)
//   expect voice CLIP playing|stopped   whether a looping voice of CLIP plays
//   expect sounds CLIP OP N        one-shots of CLIP since the app started (fresh or relaunch)
//   expect music CLIP|none         the music the game asks for
//   expect volume OP NUMBER        the master volume (music and effects)
#include <cmath>
#include <string>
#include <vector>

#include "tools/field_values.h"
#include "tools/headless_host.h"
#include "tools/script_commands.h"

namespace tools {
namespace {

// Values within 0.0001 count as equal in each operator: 0.70004 against 0.7 passes == and <= but
// fails <. This keeps the rounding of a value held as a float from failing a check. The result is
// also false for an unknown operator, so callers must read known to tell that from a failed
// comparison.
bool compare(double observed, const std::string& op, double expected, bool& known) {
    known = true;
    const bool equal = std::abs(observed - expected) <= 1e-4;
    if (op == "==") return equal;
    if (op == "!=") return !equal;
    if (op == "<") return observed < expected && !equal;
    if (op == "<=") return observed < expected || equal;
    if (op == ">") return observed > expected && !equal;
    if (op == ">=") return observed > expected || equal;
    known = false;
    return false;
}

bool sfxVolume(HeadlessHost& host, const std::vector<Word>& args, std::string& failure) {
    // A wrong word count and a word that is no number both end as an empty value, so one test
    // covers both, and the second word is read only when it exists.
    auto expected = args.size() == 2 ? scriptNumber(args[1]) : std::nullopt;
    if (!expected) {
        failure = "usage: expect sfx-volume OP NUMBER";
        return false;
    }
    const double observed = host.audio().sfxVolume();
    bool known = false;
    if (compare(observed, args[0].text, *expected, known)) return true;
    // The operator is judged only inside the comparison, so a misspelt one surfaces here and gets
    // its own message instead of a misleading observed value.
    failure = known ? "expected " + args[0].text + " " + args[1].text + ", observed " + std::to_string(observed)
                    : "unknown operator " + args[0].text;
    return false;
}

// Follows the same steps as the sound-effects check, with the same tolerance, but reads the master
// volume.
bool volume(HeadlessHost& host, const std::vector<Word>& args, std::string& failure) {
    auto expected = args.size() == 2 ? scriptNumber(args[1]) : std::nullopt;
    if (!expected) {
        failure = "usage: expect volume OP NUMBER";
        return false;
    }
    const double observed = host.audio().volume();
    bool known = false;
    if (compare(observed, args[0].text, *expected, known)) return true;
    failure = known ? "expected " + args[0].text + " " + args[1].text + ", observed " + std::to_string(observed)
                    : "unknown operator " + args[0].text;
    return false;
}

bool voice(HeadlessHost& host, const std::vector<Word>& args, std::string& failure) {
    // The second word is limited to these two because the comparison below treats whatever is not
    // "playing" as "stopped".
    if (args.size() != 2 || (args[1].text != "playing" && args[1].text != "stopped")) {
        failure = "usage: expect voice CLIP playing|stopped";
        return false;
    }
    // One voice of the clip is enough to count as playing; further voices of it change nothing.
    const bool playing = !host.audio().playing(args[0].text).empty();
    if (playing == (args[1].text == "playing")) return true;
    failure = "expected " + args[0].text + " " + args[1].text + ", observed " + (playing ? "playing" : "stopped");
    return false;
}

bool sounds(HeadlessHost& host, const std::vector<Word>& args, std::string& failure) {
    auto expected = args.size() == 3 ? scriptNumber(args[2]) : std::nullopt;
    if (!expected) {
        failure = "usage: expect sounds CLIP OP N";
        return false;
    }
    double observed = 0;
    // Each match adds 1 and each other shot 0, so two matches among three shots give 2. The count
    // is a double to fit the shared comparison.
    for (const auto& shot : host.audio().shots()) observed += shot.clip == args[0].text;
    bool known = false;
    if (compare(observed, args[1].text, *expected, known)) return true;
    failure = known ? "expected " + args[1].text + " " + args[2].text + " of " + args[0].text + ", observed " +
                          std::to_string(static_cast<int>(observed))
                    : "unknown operator " + args[1].text;
    return false;
}

bool music(HeadlessHost& host, const std::vector<Word>& args, std::string& failure) {
    if (args.size() != 1) {
        failure = "usage: expect music CLIP|none";
        return false;
    }
    const std::string observed = host.audio().currentMusic();
    // The word none is translated before comparing, so it cannot be used to expect a clip that is
    // itself named none.
    const std::string expected = args[0].text == "none" ? "" : args[0].text;
    if (observed == expected) return true;
    failure = "expected music " + args[0].text + ", observed " + (observed.empty() ? "none" : observed);
    return false;
}

// Initialising this constant is what registers the commands. The chain stops at the first
// registration that returns false, and the ones after it are then not attempted.
[[maybe_unused]] const bool registered =
    registerScriptCommand("expect sfx-volume", &sfxVolume, true) &&
    registerScriptCommand("expect voice", &voice, true) && registerScriptCommand("expect sounds", &sounds, true) &&
    registerScriptCommand("expect music", &music, true) && registerScriptCommand("expect volume", &volume, true);

}  // namespace
}  // namespace tools
