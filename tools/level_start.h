// Straight into a level, as the level selection would start it: "Mode" and
// "playMode" stored, the level's index kept in the progress object, then
// the gameplay screen. The splash screen is shown for one frame first, so
// the objects it makes for the whole run (the sound manager, the ad
// manager) are there as in a game started normally.
#pragma once

#include <string>
#include <vector>

namespace tools {

class HeadlessHost;

struct LevelChoice {
    int mode = 0;    // 1 takedown (the numbered levels), 2 chase; 0 none chosen
    int number = 0;  // from 1, as the level list shows it
};

// Takes "--level takedown|chase N" out of `args`. False, with `error` set,
// when it is there but malformed; `out.mode` stays 0 when it is absent.
bool takeLevelOption(std::vector<std::string>& args, LevelChoice& out, std::string& error);

// Launches the app into the level. False, with `error` set, when the level
// is not in the gameplay screen's list of that mode or a screen cannot load.
bool startLevel(HeadlessHost& host, const LevelChoice& level, std::string& error);

// A level holds (time stopped, the car's input ignored) while its objective
// panel is up. Plays frames until the panel offers GO, and presses it; false
// when no objective panel is up or GO never came (a screen without one).
bool pressGo(HeadlessHost& host);

// "takedown 3", "chase 1".
std::string levelName(const LevelChoice& level);

}  // namespace tools
