// Set-up, countdown and fuel of the gameplay screen; the end of a level is
// in GameControllerOutcome.cpp.
#include "gameplay/GameController.h"

#include <cstdio>

#include "ads/Handler.h"
#include "core/Keys.h"
#include "core/SaveData.h"
#include "gameplay/LevelPlay.h"
#include "gameplay/Respawner.h"
#include "platform/audio_out.h"
#include "platform/game_clock.h"
#include "platform/prefs_store.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/vehicle_controller.h"

Ref<GameController> GameController::instance;

// The static outlives a screen, so a reset has to clear it.
THROTTLE_ON_RESET(GameController) { GameController::instance.reset(); }

namespace {
constexpr int kRefillPrice = 500;
constexpr float kFullTank = 100.0f;  // a fixed amount, whatever the vehicle's capacity
// The countdown turns red from this many seconds down.
constexpr float kWarningSeconds = 15.0f;
constexpr float kFailedDialogueDelay = 5.0f;

// "00" formatting: at least two digits, a minus sign before them.
std::string twoDigits(int v) {
    // The sign is written apart because "%02d" counts it in the width: -1 would give "-1", where
    // this gives "-01". Sixteen bytes hold the digits of a 32-bit int with its sign.
    char buf[16];
    std::snprintf(buf, sizeof buf, v < 0 ? "-%02d" : "%02d", v < 0 ? -v : v);
    return buf;
}

// The entry at index i, or null outside the list.
template <class T>
T* at(std::vector<T>& list, int i) {
    // The negative test comes first, since a negative index cast to size_t would turn into a huge
    // one.
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(i)] : nullptr;
}
}  // namespace

// Set at creation so that the pointer is in place before onStart runs.
void GameController::onCreate() { instance = this; }

// Lets one piece of code serve both modes. `current` points into the save itself, so writing
// *t.current changes the saved level index. In any other mode `out` is left as it was, with null
// pointers in a fresh Track, so callers must test the result before using it.
bool GameController::track(Track& out) {
    SaveData& save = *SaveData::instance;
    switch (currentMode()) {
        case 1:
            out = {&levels, &save.CurrentLevel, playableLevels, &SaveData::Level, &SaveData::setLevel};
            return true;
        case 2:
            out = {&ParkourLevels, &save.CurrentLevelParkour, ParkourPlayableLevels, &SaveData::LevelChase,
                   &SaveData::setLevelChase};
            return true;
        default:
            return false;
    }
}

Level_Data* GameController::currentLevelData() {
    Track t;
    return track(t) ? at(*t.levels, *t.current) : nullptr;
}

// The order matters. The level index is corrected before the vehicle and level steps read it, and
// ActiveGameLevel sets isTimerEnabled before it is tested below. Refill comes last, once the
// vehicle has been chosen, and starts the visit with fuel, a hidden fuel panel and a cleared Fuel
// flag.
void GameController::onStart() {
    const int mode = currentMode();
    if (mode == 1) setShown(RespawnBtn, false);
    if (mode == 2) setShown(RespawnBtn, true);
    setShown(Environment, true);

    // A level index left outside the list (content with fewer levels than
    // the save expects) would play no level at all: play the first instead.
    Track t;
    // An empty list is left alone, as it has no level 0 to fall back on.
    if (track(t) && !t.levels->empty() && !at(*t.levels, *t.current)) {
        logError("GameController: level " + std::to_string(*t.current) + " of mode " + std::to_string(mode) +
                 " is not in the level list; playing level 0");
        *t.current = 0;
    }

    ActivePoliceCar();
    ActiveGameLevel();
    LevelObjective();
    LevelStartEvent.invoke();
    // Without a stored choice this is button 0. SetControl also writes the value back, so the
    // default becomes the stored choice.
    SetControl(services().prefs->getInt(Keys::Control, 0));
    // The first tick has no delay and already takes a second off: a level of 1:30 starts its
    // display at 01:29.
    if (isTimerEnabled) invokeRepeating("GameTimer", 0, 1);
    LoadAd();
    Refill();
}

// Keeps the chosen vehicle and destroys the others, so a different choice needs the screen to be
// loaded again. An index outside the list falls back to vehicle 0; an empty entry is skipped
// without a fallback.
void GameController::ActivePoliceCar() {
    Track t;
    if (!track(t)) return;
    int chosen = SaveData::instance->finalPlayer();
    if (!at(players, chosen) && !players.empty()) {
        logError("GameController: vehicle " + std::to_string(chosen) + " is not in the vehicle list; using vehicle 0");
        chosen = 0;
    }
    Level_Data* level = at(*t.levels, *t.current);
    for (int i = 0; i < static_cast<int>(players.size()); ++i) {
        SceneObject* vehicle = players[static_cast<std::size_t>(i)].get();
        if (!vehicle) continue;
        if (i == chosen) {
            k = i;
            vehicle->setActive(true);
            // Without a level the vehicle stays where the screen placed it.
            if (level) SetPlayerPosition(vehicle, level->SpawnPoint.get());
        } else {
            vehicle->destroy();
        }
    }
}

// As with the vehicles, the content of the other levels is destroyed and not just hidden. Changing
// the level index later therefore has no effect on this screen until it reloads.
void GameController::ActiveGameLevel() {
    Track t;
    if (!track(t)) return;
    for (int i = 0; i < static_cast<int>(t.levels->size()); ++i) {
        SceneObject* content = (*t.levels)[static_cast<std::size_t>(i)].LevelObject.get();
        if (!content) continue;
        if (i == *t.current)
            content->setActive(true);
        else
            content->destroy();
    }
    if (Level_Data* level = at(*t.levels, *t.current)) {
        isTimerEnabled = level->isTimeBased;
        setShown(Game_Elements.Timer, level->isTimeBased);
        // Two minutes and 30 seconds give 150. The value is a whole number, which GameTimer relies
        // on when it compares with zero.
        LevelTime = static_cast<float>(level->Minutes * 60 + level->Seconds);
    }
    // Pause stops the clock, and the restart and next buttons do not start it again, so a new
    // visit has to do so here.
    services().clock->setTimeScale(1);
    if (AudioOut* audio = services().audio) audio->setPaused(false);
}

void GameController::LevelObjective() {
    Level_Data* level = currentLevelData();
    // A level without objective text leaves the panel as the screen has it.
    if (!level || level->Objectives.empty()) return;
    setShown(Game_Elements.objectivePanel, true);
    if (Text* text = Game_Elements.objectiveText.get()) text->text = level->Objectives;
}

void GameController::SetControl(int R) {
    // The game's button numbers; the vehicle package numbers tilt and wheel the other way round.
    static constexpr int kSchemeOfButton[] = {0, 2, 1};
    // The range check also guards the table lookup below. A rejected number leaves the highlights,
    // the scheme and the stored choice untouched.
    if (R < 0 || R > 2) return;
    // Going through at() tolerates a Glow list shorter than three.
    for (int i = 0; i < 3; ++i)
        if (Ref<SceneObject>* glow = at(Glow, i)) setShown(*glow, i == R);
    if (services().vehicles) services().vehicles->setMobileControlScheme(kSchemeOfButton[R]);
    services().prefs->setInt(Keys::Control, R);
}

void GameController::SetPlayerPosition(SceneObject* Player, SceneObject* Position) {
    if (!Player || !Position) return;
    Player->setPosition(Position->position());
    Player->setRotation(Position->rotation());
}

// Called at the start and again from the panels and buttons, to ask for the next ads ahead of the
// moment they are shown.
void GameController::LoadAd() {
    if (Handler* h = Handler::find()) {
        h->LoadInterstitialAd();
        h->LoadInterstitialAd_MainMenu();
    }
}

// Takes off one second, then derives the display from what is left: 76 becomes 75, shown as 01:15.
// From 15 down to 1 the text is red. At 0 the level fails, and the failure panel is asked for
// after a delay.
void GameController::GameTimer() {
    if (TimerPaused) return;
    // Counting stops at -1, one tick past zero. The test for exactly 0 below is thus true for one
    // tick, and the failure runs once although the timer keeps repeating.
    if (LevelTime >= 0) LevelTime -= 1;
    const int whole = static_cast<int>(LevelTime);
    minutes = whole / 60;
    seconds = whole % 60;
    time = twoDigits(minutes) + ":" + twoDigits(seconds);
    Text* display = Game_Elements.Timer_txt.get();
    if (display) display->text = time;
    if (LevelTime > 0 && LevelTime <= kWarningSeconds) {
        if (display) display->color = Color::red();
        return;
    }
    if (LevelTime == 0) {
        // Set before the event, so a completion that arrives from here on is refused by
        // levelCompleted.
        failed_ = true;
        setShown(Game_Elements.levelFailedText, true);
        LevelFailedEvent.invoke();
        invoke("failedDialogue", kFailedDialogueDelay);
    }
}

void GameController::onFrame() {
    VehicleController* vehicle = playerVehicleController();
    if (!vehicle) return;
    // The gauge clamps to 0..1; the empty-tank check reads the same clamped figure.
    const float capacity = vehicle->fuelCapacity();
    // A capacity of zero counts as an empty tank and avoids dividing by zero. Fuel of 30 in a
    // capacity of 120 reads 0.25; 100 in a capacity of 50 clamps to 1.
    const float tank = mathf::clamp01(capacity > 0 ? vehicle->fuel() / capacity : 0.0f);
    if (Image* gauge = FuelFill.get()) gauge->setFillAmount(tank);
    // An empty tank is not enough: fuelInput() must be down to zero as well. The Fuel flag makes
    // this happen once per empty tank; otherwise the engine would be killed and the panel shown
    // again on every frame.
    if (tank <= 0 && !Fuel && vehicle->fuelInput() <= 0) {
        logInfo("Hetre");
        setShown(FuelPanel, true);
        vehicle->killEngine();
        Fuel = true;
    }
    if (Image* speedo = SpeedoMeter.get()) {
        const float top = vehicle->maxSpeed();
        speedo->setFillAmount(top > 0 ? vehicle->speed() / top : 0.0f);
    }
}

void GameController::FuelRefilling() {
    // Refill is handed over as the reward callback, so the tank is not filled here.
    if (Handler* h = Handler::find()) h->ShowRewardedAdsBoth(RewardUserDelegate(this, &GameController::Refill));
}

// Shared by the start of a visit, the rewarded ad and the coin purchase. Without a vehicle the
// panel, the stored figure and the flag are still reset.
void GameController::Refill() {
    if (VehicleController* vehicle = playerVehicleController()) {
        // The fuel goes in before the engine starts, so that it does not start on an empty tank.
        vehicle->setFuel(kFullTank);
        vehicle->startEngine();
    }
    setShown(FuelPanel, false);
    services().prefs->setFloat(Keys::FuelRes, 1.0f);
    // Lets onFrame react to the next empty tank.
    Fuel = false;
}

void GameController::RefillOnCash() {
    SaveData& save = *SaveData::instance;
    // Exactly 500 coins are enough and leave 0; with 499 nothing is taken and the message appears
    // for a second.
    if (save.Coins() >= kRefillPrice) {
        save.setCoins(save.Coins() - kRefillPrice);
        // The isShown test keeps further presses from queuing more Off calls while the message is
        // up.
        Refill();
    } else if (MoneyText.get() && !isShown(MoneyText)) {
        setShown(MoneyText, true);
        invoke("Off", 1);
    }
}

void GameController::Off() { setShown(MoneyText, false); }

void GameController::Respawn() {
    if (Respawner* r = services().scene->findObjectOfType<Respawner>()) r->Respawn();
}

// Reports problems in the screen's data without changing it. The playable counts matter because
// chooseNextLevel picks indexes by them, not by the list size: a count above the size could pick a
// level that does not exist, which onStart would replace with level 0.
void GameController::validate(DataProblems& out) const {
    if (Glow.size() != 3)
        out.push_back({"Glow", "three objects, the highlights of the steering buttons 0, 1 and 2 (has " +
                                   std::to_string(Glow.size()) + ")"});
    if (playableLevels > static_cast<int>(levels.size()))
        out.push_back({"playableLevels", "at most the number of levels (" + std::to_string(levels.size()) + ")"});
    if (ParkourPlayableLevels > static_cast<int>(ParkourLevels.size()))
        out.push_back({"ParkourPlayableLevels",
                       "at most the number of ParkourLevels (" + std::to_string(ParkourLevels.size()) + ")"});
}

// The timed calls name their methods as strings: GameTimer, Off, failedDialogue, Complete and
// ConfParticles. Renaming one means changing its string here and in the invoke call together.
void GameController::declare(ClassDecl<GameController>& d) {
    d.field("MainMenu", &GameController::MainMenu)
        .field("players", &GameController::players)
        .field("playableLevels", &GameController::playableLevels)
        .field("ParkourPlayableLevels", &GameController::ParkourPlayableLevels)
        .field("levels", &GameController::levels)
        .field("ParkourLevels", &GameController::ParkourLevels)
        .field("Game_Elements", &GameController::Game_Elements)
        .field("LevelCompleteEvent", &GameController::LevelCompleteEvent)
        .field("LevelFailedEvent", &GameController::LevelFailedEvent)
        .field("LevelStartEvent", &GameController::LevelStartEvent)
        .field("minutes", &GameController::minutes)
        .field("seconds", &GameController::seconds)
        .field("time", &GameController::time)
        .field("isTimerEnabled", &GameController::isTimerEnabled)
        .field("Fuel", &GameController::Fuel)
        .field("TimerPaused", &GameController::TimerPaused)
        .field("LevelTime", &GameController::LevelTime)
        .field("Environment", &GameController::Environment)
        .field("FuelPanel", &GameController::FuelPanel)
        .field("RepairPanel", &GameController::RepairPanel)
        .field("RespawnBtn", &GameController::RespawnBtn)
        .field("SpeedoMeter", &GameController::SpeedoMeter)
        .field("FuelFill", &GameController::FuelFill)
        .field("Confeties", &GameController::Confeties)
        .field("MoneyText", &GameController::MoneyText)
        .field("k", &GameController::k)
        .field("Glow", &GameController::Glow)
        .method("ActivePoliceCar", &GameController::ActivePoliceCar)
        .method("ActiveGameLevel", &GameController::ActiveGameLevel)
        .method("LevelObjective", &GameController::LevelObjective)
        .method("SetControl", &GameController::SetControl)
        .method("GameTimer", &GameController::GameTimer)
        .method("FuelRefilling", &GameController::FuelRefilling)
        .method("Refill", &GameController::Refill)
        .method("RefillOnCash", &GameController::RefillOnCash)
        .method("Off", &GameController::Off)
        .method("Respawn", &GameController::Respawn)
        .method("LoadAd", &GameController::LoadAd)
        .method("levelCompleted", &GameController::levelCompleted)
        .method("checkLevelReward", &GameController::checkLevelReward)
        .method("Complete", &GameController::Complete)
        .method("completeDialogue", &GameController::completeDialogue)
        .method("ConfParticles", &GameController::ConfParticles)
        .method("doubleRewardBtn", &GameController::doubleRewardBtn)
        .method("doubleTheReward", &GameController::doubleTheReward)
        .method("failedDialogue", &GameController::failedDialogue)
        .method("Fail", &GameController::Fail)
        .method("NextBtn", &GameController::NextBtn)
        .method("SkipLevel", &GameController::SkipLevel)
        .method("Skip", &GameController::Skip)
        .method("restart", &GameController::restart)
        .method("mainMenu", &GameController::mainMenu)
        .method("gamePause", &GameController::gamePause)
        .method("Pause", &GameController::Pause)
        .method("resume", &GameController::resume)
        .validate(&GameController::validate);
}

THROTTLE_COMPONENT(GameController)
