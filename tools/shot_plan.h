// The screens to photograph, each reached as a player would reach it: the
// game starts on the splash (so the sound and ad managers exist), moves to
// the shot's screen or level, presses buttons by object path, drives, and
// is photographed at a set time. The window host runs a plan with
// `throttle play --shot NAME`; scripts/screenshots.sh runs every plan.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace tools {

class HeadlessHost;

struct ShotPlan {
    struct Step {
        float at = 0;      // seconds from the start
        std::string tap;   // a button to press at its centre, by object path, as soon as it is shown
        std::string call;  // or: "complete", "fail", "pause" - the gameplay controller's end or pause
    };
    std::string name;
    std::string screen = "Splash";  // moved to after the first frame; empty for a level
    int mode = 0, level = 0;        // a level instead of a screen: mode 1 or 2, number from 1
    bool drive = false;             // the player's vehicle drives toward the level's target
    std::vector<Step> steps;
    float shotAt = 2;  // seconds from the start
};

// Every plan, in the order the screenshot script takes them.
const std::vector<ShotPlan>& shotPlans();
// The plan of that name, or null.
const ShotPlan* findShotPlan(const std::string& name);

// Runs a plan's steps frame by frame over a host; the window calls frame()
// before each of the host's frames with the window's size in pixels.
class ShotDirector {
public:
    ShotDirector(HeadlessHost& host, const ShotPlan& plan) : host_(host), plan_(plan) {}
    // Starts the game as the plan wants; false with `error` set when it cannot.
    bool start(std::string& error);
    void frame(float dt, Vector2 windowPixels);
    // Every step has been taken (a press waits until its button is shown).
    bool done() const { return next_ == plan_.steps.size(); }

private:
    void drive();
    HeadlessHost& host_;
    const ShotPlan& plan_;
    float t_ = 0;
    std::size_t next_ = 0;
    int frames_ = 0;
};

}  // namespace tools
