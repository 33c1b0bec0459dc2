/*
 * Drives the game to the moments worth a screenshot, following a table of named plans. A
 * ShotDirector starts the app or a level, then is called once a frame to add up time, carry out
 * the steps that have come due and, if the plan asks for it, steer the car. Steps run strictly in
 * table order, so one that has to wait holds back those after it.
 */
#include "tools/shot_plan.h"

#include <algorithm>
#include <cmath>

#include "engine/ui_layout.h"
#include "engine/world.h"
#include "gameplay/EnemyDamage.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelPlay.h"
#include "gameplay/ParkourLevelComplete.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/vehicle_controller.h"
#include "tools/headless_host.h"
#include "tools/level_start.h"

namespace tools {

// Steps must be listed in rising time, since frame() looks only at the next one. A mode of 0 means
// no level: the app launches normally and the named screen is loaded. The table is built once and
// never changes, so pointers from findShotPlan stay valid.
const std::vector<ShotPlan>& shotPlans() {
    const std::string calendarClose = "Canvas/DailyReward/Box/Close";
    static const std::vector<ShotPlan> plans = {
        {"splash", "Splash", 0, 0, false, {}, 1.5f},
        {"menu-calendar", "MainMenu", 0, 0, false, {}, 1.5f},
        {"menu", "MainMenu", 0, 0, false, {{0.8f, calendarClose, ""}}, 1.6f},
        {"settings", "MainMenu", 0, 0, false, {{0.8f, calendarClose, ""}, {1.2f, "Canvas/Buttons/Settings", ""}}, 2.0f},
        {"garage", "PlayerSelection", 0, 0, false, {}, 1.5f},
        {"customise", "PlayerSelection", 0, 0, false, {{1.0f, "Canvas/Garage/Customize", ""}}, 2.5f},
        {"levels", "LevelSelection", 0, 0, false, {}, 1.2f},
        {"levels-takedown", "LevelSelection", 0, 0, false, {{0.8f, "Canvas/ModeSelection/Mode1", ""}}, 1.6f},
        {"level-start", "", 1, 1, false, {}, 1.0f},
        {"driving", "", 1, 1, true, {{0.6f, "Canvas/Objective/Ok", ""}}, 6.0f},
        {"pause", "", 1, 1, false, {{0.6f, "Canvas/Objective/Ok", ""}, {1.5f, "", "pause"}}, 3.0f},
        {"complete", "", 1, 1, true, {{0.6f, "Canvas/Objective/Ok", ""}, {2.0f, "", "complete"}}, 9.5f},
        {"failed", "", 1, 1, false, {{0.6f, "Canvas/Objective/Ok", ""}, {1.5f, "", "fail"}}, 3.0f},
        {"chase-driving", "", 2, 1, true, {{0.6f, "Canvas/Objective/Ok", ""}}, 7.0f},
    };
    return plans;
}

const ShotPlan* findShotPlan(const std::string& name) {
    for (const ShotPlan& p : shotPlans())
        if (p.name == name) return &p;
    return nullptr;
}

bool ShotDirector::start(std::string& error) {
    if (plan_.mode) return startLevel(host_, {plan_.mode, plan_.level}, error);
    if (!host_.launch()) {
        error = "the first screen cannot be loaded";
        return false;
    }
    return true;
}

void ShotDirector::frame(float dt, Vector2 windowPixels) {
    // The splash's long-lived objects exist after its first frame; then the shot's screen.
    if (++frames_ == 2 && !plan_.mode && plan_.screen != "Splash") host_.load(plan_.screen);
    // Time counts from the first frame, including the one spent before the plan's screen is
    // loaded.
    t_ += dt;
    engine::World& world = host_.runtime().world();
    // Several steps can run in one frame. If the Ok button due at 0.6 only appears at 2.0, the
    // pause due at 1.5 follows in that same frame.
    while (next_ < plan_.steps.size() && t_ >= plan_.steps[next_].at) {
        const ShotPlan::Step& s = plan_.steps[next_];
        if (!s.tap.empty()) {
            // A button that is not up yet (the objective's GO comes when its bar is full) is pressed once it is.
            SceneObject* o = world.find(s.tap);
            // next_ is left alone, so the same tap is tried again next frame.
            if (!o || !o->activeInHierarchy()) break;
            engine::UiLayout ui(windowPixels);
            ui.press(world, ui.centreOf(*o));
        } else if (GameController* gc = GameController::instance.get()) {
            if (s.call == "complete") gc->levelCompleted();
            if (s.call == "fail") gc->failedDialogue();
            if (s.call == "pause") gc->gamePause();
        }
        // Unlike a tap, a call step is not retried: it counts as done even when there is no
        // GameController.
        ++next_;
    }
    if (plan_.drive) drive();
}

// Steers towards an enemy if the scene has one, otherwise towards the finish; with neither, the
// car goes straight on.
void ShotDirector::drive() {
    VehicleController* car = playerVehicleController();
    SceneObject* body = playerVehicle();
    Scene* scene = services().scene;
    if (!car || !body || !scene) return;
    SceneObject* goal = nullptr;
    if (auto* enemy = scene->findObjectOfType<EnemyDamage>())
        goal = &enemy->gameObject();
    else if (auto* finish = scene->findObjectOfType<ParkourLevelComplete>())
        goal = &finish->gameObject();
    float steer = 0;
    if (goal) {
        Vector3 to = goal->position() - body->position();
        // Height is dropped so that a goal far above or below does not weaken the steering.
        to.y = 0;
        // For a level car the dot product is the sine of the angle to the goal. Doubled, 15
        // degrees to the right gives about 0.52, and 30 degrees or more, up to 150, gives full
        // lock. Within 0.1 units the direction means little, so the wheel stays centred.
        if (to.length() > 0.1f) steer = std::clamp(Vector3::dot(to.normalized(), body->right()) * 2.0f, -1.0f, 1.0f);
    }
    car->setInputs(1, steer, 0);
}

}  // namespace tools
