/*
 * Plays the game one fixed frame at a time by pressing UI objects and setting the driving axes on
 * host_. The run goes through two tracks of levels, reaches a level by the menus or the Next
 * button, and hands it to playLevel(), which steers until a banner or panel tells the outcome.
 * Waiting means running frames until a condition holds or game time runs out. The stuck and
 * reverse timers live across frames and are cleared for each attempt; results_ collects what
 * summary() later prints.
 */
#include "tools/autoplay.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/SaveData.h"
#include "engine/ui_layout.h"
#include "gameplay/GameController.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "platform/vehicle_controller.h"
#include "tools/headless_host.h"

namespace tools {
namespace {
constexpr float kFrame = 1.0f / 60.0f;
// A level the bot cannot finish in this much game time counts as failed.
constexpr double kLevelCap = 360.0;
constexpr int kAttempts = 3;

// Signed angle in degrees from `forward` to `to` about the vertical axis (positive: to the right).
float steerAngle(Vector3 forward, Vector3 to) {
    // With x as the first argument, a heading along z is zero and one to the right is positive.
    // The difference of two headings can pass half a turn, so it is wrapped: from 170 to -170
    // degrees gives -340, which becomes 20, a short right turn.
    float a = std::atan2(to.x, to.z) - std::atan2(forward.x, forward.z);
    while (a > static_cast<float>(M_PI)) a -= 2 * static_cast<float>(M_PI);
    while (a < -static_cast<float>(M_PI)) a += 2 * static_cast<float>(M_PI);
    return a * mathf::radToDeg;
}
}  // namespace

Autoplay::Autoplay(HeadlessHost& host, AutoplayOptions options) : host_(host), options_(options) {}

// When stdout is not a terminal, text without a final newline is dropped, so a message that must
// reach a log has to end in one.
void Autoplay::line(const std::string& text) {
    if (!options_.progress) return;
    // A terminal gets one live line; a log gets whole lines only.
    static const bool live = isatty(STDOUT_FILENO) != 0;
    if (live)
        std::printf("\r\033[K[autoplay] %s", text.c_str());
    else if (!text.empty() && text.back() == '\n')
        std::printf("[autoplay] %s", text.c_str());
    std::fflush(stdout);
}

// The condition is tested before each frame, so one that already holds costs no game time.
bool Autoplay::waitFor(const std::function<bool()>& condition, double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
        if (condition()) return true;
        host_.frame(kFrame);
    }
    return condition();
}

bool Autoplay::waitForScreen(const std::string& name, double seconds) {
    return waitFor([&] { return host_.runtime().screens().activeSceneName() == name; }, seconds);
}

SceneObject* Autoplay::find(const std::string& path) const { return host_.runtime().world().find(path); }

bool Autoplay::shown(const std::string& path) const {
    SceneObject* o = find(path);
    return o && o->activeInHierarchy();
}

// False for a missing or hidden object, with no frame run. Callers that depend on a press wait for
// its effect rather than reading this result.
bool Autoplay::tap(const std::string& path) {
    SceneObject* o = find(path);
    if (!o || !o->activeInHierarchy()) return false;
    engine::UiLayout layout;
    // A player waits for a loading overlay to go before pressing what is under it.
    waitFor([&] { return !layout.coveredBy(host_.runtime().world(), *o); }, 3);
    // After three seconds the press is made even if the object is still covered; the hit result
    // then tells whether it clicked.
    engine::UiHit hit = layout.press(host_.runtime().world(), layout.centreOf(*o));
    host_.frame(kFrame);
    return hit.clicked;
}

void Autoplay::releaseControls() {
    auto& in = host_.runtime().input();
    in.setAxis("Horizontal", 0);
    in.setAxis("Vertical", 0);
}

// Sets the inputs for one frame and runs none itself. The timers move by kFrame per call, so call
// it once before each host frame.
void Autoplay::drive(SceneObject& car, Vector3 target, float speedLimit) {
    auto& in = host_.runtime().input();
    auto* vc = car.getComponent<VehicleController>();
    float speed = vc ? vc->speed() : 0;
    Vector3 to = target - car.position();
    to.y = 0;
    float angle = steerAngle(car.forward(), to);
    if (reverseFor_ > 0) {
        // Back out of whatever holds the car, steering the other way.
        reverseFor_ -= kFrame;
        in.setAxis("Horizontal", angle > 0 ? -1.0f : 1.0f);
        in.setAxis("Vertical", -1.0f);
        return;
    }
    in.setAxis("Horizontal", std::clamp(angle / 25.0f, -1.0f, 1.0f));
    float throttle = std::fabs(angle) > 70 ? 0.35f : 1.0f;
    // Coasts above the limit and brakes beyond 120 percent of it: with a limit of 45, a speed of
    // 50 gives no throttle and 55 gives -0.4.
    if (speed > speedLimit) throttle = speed > speedLimit * 1.2f ? -0.4f : 0.0f;
    in.setAxis("Vertical", throttle);
    // Counts only an unbroken stretch of pushing forward at almost no speed; a coasting, braking
    // or faster frame starts it again from zero.
    stuckFor_ = std::fabs(speed) < 2.0f && throttle > 0 ? stuckFor_ + kFrame : 0;
    if (stuckFor_ > 2.0) {
        stuckFor_ = 0;
        reverseFor_ = 1.2;
    }
}

// Each screen's step leads to the next, so the walk can begin at any of them: Gameplay, MainMenu,
// PlayerSelection, LevelSelection. False when an awaited screen does not appear in time.
bool Autoplay::toLevelSelection() {
    const std::string screen = host_.runtime().screens().activeSceneName();
    if (screen == "LevelSelection") return true;
    if (screen == "Gameplay") {
        if (shown("Canvas/LevelComplete")) {
            tap("Canvas/LevelComplete/Box/Menu");
        } else if (shown("Canvas/LevelFailed")) {
            tap("Canvas/LevelFailed/Box/Menu");
        } else {
            tap("Canvas/HUD/Pause");
            waitFor([&] { return shown("Canvas/PauseMenu"); }, 5);
            tap("Canvas/PauseMenu/Box/Menu");
        }
        if (!waitForScreen("MainMenu", 30)) return false;
    }
    if (host_.runtime().screens().activeSceneName() == "MainMenu") {
        if (!waitFor([&] { return shown("Canvas/Buttons/Play"); }, 5)) return false;
        host_.run(0.5f);
        // The calendar opens by itself when a day's reward is due: a player takes it.
        if (shown("Canvas/DailyReward")) {
            for (int d = 0; d < 7; ++d)
                if (shown("Canvas/DailyReward/Box/Day" + std::to_string(d) + "/Claim"))
                    tap("Canvas/DailyReward/Box/Day" + std::to_string(d) + "/Claim");
            host_.run(0.5f);
            tap("Canvas/DailyReward/Box/Close");
        }
        tap("Canvas/Buttons/Play");
        if (!waitForScreen("PlayerSelection", 10)) return false;
    }
    host_.frame(kFrame);
    tap("Canvas/Garage/Play");
    return waitForScreen("LevelSelection", 15);
}

// `index` counts from 0 but the buttons from 1: index 2 in mode 1 presses
// Canvas/LevelSelectionOld/LevelsPanel/3. The press results are not read; a level that did not
// start shows up as a timeout at the end.
bool Autoplay::startLevel(int mode, int index) {
    if (!toLevelSelection()) return false;
    host_.run(0.2f);
    tap("Canvas/ModeSelection/Mode" + std::to_string(mode));
    host_.frame(kFrame);
    std::string panel =
        mode == 1 ? "Canvas/LevelSelectionOld/LevelsPanel/" : "Canvas/LevelSelectionChase/LevelsPanelChase/";
    tap(panel + std::to_string(index + 1));
    return waitForScreen("Gameplay", 20) && waitFor([&] { return GameController::instance.get() != nullptr; }, 5);
}

LevelResult Autoplay::playLevel(int mode, int index) {
    LevelResult r;
    r.name = (mode == 1 ? "takedown " : "chase ") + std::to_string(index + 1);
    // Only a failure shown by the game leads to another attempt; a win, a missing controller or
    // car, or the time cap ends the loop.
    for (r.attempts = 1; r.attempts <= kAttempts; ++r.attempts) {
        GameController* gc = GameController::instance.get();
        if (!gc) break;
        Level_Data* data = gc->currentLevelData();
        r.limit = data && data->isTimeBased ? data->Minutes * 60.0 + data->Seconds : 0;
        stuckFor_ = reverseFor_ = 0;
        const std::string prefix = "Canvas/";
        double t = 0;
        std::size_t waypoint = 0;
        bool done = false, failed = false;
        while (t < kLevelCap) {
            gc = GameController::instance.get();
            SceneObject* car = gc && gc->k >= 0 && gc->k < static_cast<int>(gc->players.size())
                                   ? gc->players[static_cast<std::size_t>(gc->k)].get()
                                   : nullptr;
            if (!car) break;
            if (shown(prefix + "CompleteBanner") || shown(prefix + "LevelComplete")) {
                done = true;
                break;
            }
            if (shown(prefix + "FailedBanner") || shown(prefix + "LevelFailed")) {
                failed = true;
                break;
            }
            // Refills and repairs: coins when there are enough, else the video offer.
            for (const char* p : {"FuelPanel", "RepairPanel"})
                if (shown(prefix + p)) {
                    releaseControls();
                    bool rich = SaveData::instance->Coins() >= 500;
                    tap(prefix + p + (rich ? "/Box/Coins" : "/Box/Video"));
                    host_.run(1.0f);
                }
            if (shown(prefix + "Objective/Ok")) tap(prefix + "Objective/Ok");
            Vector3 target = car->position() + car->forward() * 10.0f;
            float limit = 60.0f;
            if (mode == 1) {
                if (SceneObject* enemy = find("Levels")->findTagged("Enemy")) {
                    // Aim a little ahead of the target so the bumper meets it.
                    target = enemy->position() + enemy->forward() * 3.0f;
                    auto* evc = enemy->getComponent<VehicleController>();
                    float gap = Vector3::distance(enemy->position(), car->position());
                    // Within 8 units the limit follows the enemy, so the car closes in without
                    // rushing past: an enemy at 20 gives 24, one at 5 gives the floor of 15.
                    // Farther away it is 80.
                    limit = gap < 8.0f && evc ? std::max(evc->speed() + 4.0f, 15.0f) : 80.0f;
                }
            } else if (SceneObject* level = find("ParkourLevels")) {
                SceneObject* route = nullptr;
                for (int i = 0; i < level->childCount() && !route; ++i)
                    if (level->child(i)->activeInHierarchy()) route = level->child(i)->find("Route");
                SceneObject* finish = nullptr;
                for (int i = 0; i < level->childCount() && !finish; ++i)
                    if (level->child(i)->activeInHierarchy()) finish = level->child(i)->find("Finish");
                if (route && waypoint < static_cast<std::size_t>(route->childCount())) {
                    target = route->child(static_cast<int>(waypoint))->position();
                    // Within 9 units counts as reached, so the car need not hit the point exactly;
                    // the next point is aimed at from the following frame. After the last one the
                    // finish becomes the target.
                    if (Vector3::distance(target, car->position()) < 9.0f) ++waypoint;
                } else if (finish) {
                    target = finish->position();
                }
                limit = 45.0f;
            }
            drive(*car, target, limit);
            host_.frame(kFrame);
            t += kFrame;
            // Adding 0.5 rounds to the nearest frame number in spite of small float errors, so
            // progress is reported every 30 frames, half a second of game time.
            if (static_cast<long>(t * 60.0 + 0.5) % 30 == 0)
                line(r.name + "  t=" + std::to_string(static_cast<int>(t)) +
                     "s  coins=" + std::to_string(SaveData::instance->Coins()));
        }
        releaseControls();
        r.seconds = t;
        if (done) {
            r.completed = true;
            // The panel follows the banner after the closing sequence and its interstitial moment.
            waitFor([&] { return shown(prefix + "LevelComplete"); }, 15);
            break;
        }
        if (!failed) break;
        // Out of time: the failure panel offers a retry.
        waitFor([&] { return shown(prefix + "LevelFailed"); }, 15);
        tap(prefix + "LevelFailed/Box/Restart");
        if (!waitFor([&] { return GameController::instance.get() && !shown(prefix + "Loading"); }, 20)) break;
        host_.run(0.5f);
    }
    // Three failures leave the counter at 4, since the loop steps it once more before stopping.
    r.attempts = std::min(r.attempts, kAttempts);
    r.coinsAfter = SaveData::instance->Coins();
    return r;
}

bool Autoplay::run() {
    if (!host_.launched() && !host_.launch()) return false;
    if (!waitForScreen("MainMenu", 15)) {
        line("the main menu never appeared\n");
        return false;
    }
    struct Track {
        int mode, count;
    };
    GameController* gc = nullptr;
    for (Track track : {Track{1, options_.numbered}, Track{2, options_.chase}}) {
        int total = track.count;
        for (int i = 0; total < 0 || i < total; ++i) {
            bool inPlay = host_.runtime().screens().activeSceneName() == "Gameplay";
            gc = GameController::instance.get();
            // Before the first level there may be no controller to ask, so 1000 lets that level
            // start; the true count is taken further down once the controller exists.
            int available =
                gc ? static_cast<int>(track.mode == 1 ? gc->playableLevels : gc->ParkourPlayableLevels) : 1000;
            if (total < 0 && i >= available) break;
            // Next leads to the following level while there are locked ones; once every level is
            // open it picks one at random, so then the bot goes through the level list as a player would.
            int* current =
                track.mode == 1 ? &SaveData::instance->CurrentLevel : &SaveData::instance->CurrentLevelParkour;
            // Goes through the level list for a track's first level, or when the game is not
            // already in level i.
            if (i == 0 || !inPlay || *current != i) {
                if (inPlay && !toLevelSelection()) break;
                if (!startLevel(track.mode, i)) {
                    // A level that would not start is recorded as failed with zero time and
                    // attempts, so the run cannot pass as complete.
                    results_.push_back({(track.mode == 1 ? "takedown " : "chase ") + std::to_string(i + 1), false});
                    break;
                }
            }
            gc = GameController::instance.get();
            if (total < 0 && gc) total = track.mode == 1 ? gc->playableLevels : gc->ParkourPlayableLevels;
            LevelResult r = playLevel(track.mode, i);
            results_.push_back(r);
            if (!r.completed) break;
            if (total >= 0 && i + 1 >= total) break;
            // Next goes on in order only while some level is still locked; otherwise the list does.
            gc = GameController::instance.get();
            int playable = track.mode == 1 ? gc->playableLevels : gc->ParkourPlayableLevels;
            int unlocked = track.mode == 1 ? SaveData::instance->Level() : SaveData::instance->LevelChase();
            // With 10 playable levels, 5 unlocked and level 4 current, Next is pressed; if that
            // makes the current level 5, the following pass plays it without the list.
            if (unlocked >= playable || *current >= playable - 1) continue;
            tap("Canvas/LevelComplete/Box/Next");
            if (!waitFor([&] { return GameController::instance.get() && !shown("Canvas/LevelComplete"); }, 20)) break;
            host_.run(0.5f);
        }
        // A failure in the first track leaves the second unplayed.
        if (!results_.empty() && !results_.back().completed) break;
    }
    line("done\n");
    // all_of is true for an empty list, so a run without results needs its own test.
    return !results_.empty() && std::all_of(results_.begin(), results_.end(), [](auto& r) { return r.completed; });
}

std::string Autoplay::summary() const {
    std::string out = "level          outcome     time    limit   attempts   coins\n";
    char row[160];
    for (const LevelResult& r : results_) {
        // The temporary string behind the limit column lives until the call ends, so its c_str()
        // stays valid; snprintf cuts a row that does not fit.
        std::snprintf(row, sizeof row, "%-14s %-10s %6.1fs  %6s  %8d  %6d\n", r.name.c_str(),
                      r.completed ? "completed" : "failed", r.seconds,
                      r.limit > 0 ? (std::to_string(static_cast<int>(r.limit)) + "s").c_str() : "-", r.attempts,
                      r.coinsAfter);
        out += row;
    }
    return out;
}

}  // namespace tools
