/*
 * Turns a --level choice into a running level. takeLevelOption parses the choice out of the
 * arguments, startLevel stores it where the gameplay screen reads it and loads that screen, and
 * pressGo plays frames until the objective panel can be dismissed. They are called in that order,
 * because pressGo looks for objects that exist once the screen is loaded.
 */
#include "tools/level_start.h"

#include <algorithm>
#include <charconv>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "engine/runtime.h"
#include "gameplay/GameController.h"
#include "platform/prefs_store.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "tools/headless_host.h"

namespace tools {

std::string levelName(const LevelChoice& level) {
    return (level.mode == 2 ? "chase " : "takedown ") + std::to_string(level.number);
}

bool takeLevelOption(std::vector<std::string>& args, LevelChoice& out, std::string& error) {
    auto it = std::find(args.begin(), args.end(), "--level");
    if (it == args.end()) return true;
    // The option and its two values take three elements: "--level chase" at the end leaves a
    // distance of 2 and is refused before it[2] is read.
    if (args.end() - it < 3) {
        error = "--level needs takedown|chase and a level number";
        return false;
    }
    // Copies, because the erase shifts the elements `it` points at.
    const std::string kind = it[1], number = it[2];
    args.erase(it, it + 3);
    if (kind == "takedown")
        out.mode = 1;
    else if (kind == "chase")
        out.mode = 2;
    else {
        error = "--level " + kind + ": the kinds are takedown and chase";
        return false;
    }
    int n = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    // from_chars stops at the first character that is no digit, so "3x" gives 3 with `end` short
    // of the text's end. The mode, already set by then, goes back to 0 so a refused option leaves
    // none chosen.
    if (ec != std::errc() || end != number.data() + number.size() || n < 1) {
        out.mode = 0;
        error = "--level " + kind + " " + number + ": the level number counts from 1";
        return false;
    }
    out.number = n;
    return true;
}

bool startLevel(HeadlessHost& host, const LevelChoice& level, std::string& error) {
    if (!host.launched() && !host.launch()) {
        error = "the first screen cannot be loaded";
        return false;
    }
    host.frame();
    PrefsStore& prefs = host.prefs();
    prefs.setInt(Keys::Mode, level.mode);
    prefs.setInt(Keys::playMode, level.mode);
    // Each mode has its own index, counted from 0: "chase 3" stores 2 in CurrentLevelParkour and
    // leaves CurrentLevel alone.
    int& current = level.mode == 2 ? SaveData::instance->CurrentLevelParkour : SaveData::instance->CurrentLevel;
    current = level.number - 1;
    if (!host.load("Gameplay")) {
        error = "the gameplay screen cannot be loaded";
        return false;
    }
    // The screen's objects exist now and start with its first frame: the
    // list can be checked before a level outside it is replaced by the first.
    GameController* gc = GameController::instance.get();
    // Without a controller the count is 0, so a number from 1 up fails the check below.
    const int count = !gc ? 0 : static_cast<int>(level.mode == 2 ? gc->ParkourLevels.size() : gc->levels.size());
    if (level.number > count) {
        error = "there is no " + levelName(level) + ": the game has " + std::to_string(count) +
                (level.mode == 2 ? " chase levels" : " takedown levels");
        return false;
    }
    return true;
}

bool pressGo(HeadlessHost& host) {
    constexpr const char* kPanel = "Canvas/Objective";
    engine::World& world = host.runtime().world();
    const SceneObject* panel = world.find(kPanel);
    if (!panel || !panel->activeInHierarchy()) return false;
    // GO shows once the panel's bar has filled, a few seconds of the panel's own time.
    for (int i = 0; i < 60 * 30; ++i) {
        // Looked up again each pass, for at most 1800 frames.
        SceneObject* go = world.find("Canvas/Objective/Ok");
        if (go && go->activeInHierarchy())
            if (Button* b = go->getComponent<Button>()) {
                b->click();
                host.frame();
                return true;
            }
        host.frame();
    }
    return false;
}

}  // namespace tools
