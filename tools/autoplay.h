// The autoplay bot: plays the game as a new player would, through the UI
// and with a player's driving inputs (steering, throttle and brake axes,
// the on-screen buttons), never by calling the rules or moving objects.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace engine {
class World;
}
class SceneObject;

namespace tools {

class HeadlessHost;
struct HostOptions;

// The window host plugs in here when it is built in: it plays in a window
// over a host made from `options` and returns the exit code, or -1 when no
// window can be opened (the caller then plays headless).
using WindowPlay = int (*)(std::vector<std::string>& args, HostOptions options, const std::string& content,
                           const std::string& dataDir);
bool registerWindowPlay(WindowPlay play);
WindowPlay windowPlay();

struct LevelResult {
    std::string name;  // "takedown 3", "chase 1"
    bool completed = false;
    double seconds = 0;  // game time from the level's start to its end
    double limit = 0;    // the level's time limit, 0 when untimed
    int attempts = 0;
    int coinsAfter = 0;
};

struct AutoplayOptions {
    int numbered = -1;  // how many numbered levels to play, -1: all
    int chase = -1;     // how many chase levels, -1: all
    bool progress = true;
};

class Autoplay {
public:
    Autoplay(HeadlessHost& host, AutoplayOptions options);
    // Plays from the splash screen; true when every level asked for was completed.
    bool run();
    const std::vector<LevelResult>& results() const { return results_; }
    // The summary table, one row per level.
    std::string summary() const;
    // Plays the level on screen now (Gameplay of `mode`, level `index` from 0) to its end
    // as run() does, retrying a failed attempt; the caller is already in that level.
    LevelResult playLevel(int mode, int index);

private:
    bool waitFor(const std::function<bool()>& condition, double seconds);
    bool waitForScreen(const std::string& name, double seconds);
    SceneObject* find(const std::string& path) const;
    bool shown(const std::string& path) const;
    // A press at the centre of the object through the pointer hit test.
    bool tap(const std::string& path);
    bool toLevelSelection();
    bool startLevel(int mode, int index);
    void drive(SceneObject& car, Vector3 target, float speedLimit);
    void releaseControls();
    void line(const std::string& text);

    HeadlessHost& host_;
    AutoplayOptions options_;
    std::vector<LevelResult> results_;
    double stuckFor_ = 0, reverseFor_ = 0;
};

}  // namespace tools
