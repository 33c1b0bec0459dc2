// The controller of the gameplay screen: it sets up the chosen vehicle and
// level, runs the countdown, the fuel and speed gauges and the refill, and
// ends the level: completion and its reward, failure, the next, skip,
// restart and main-menu buttons, pause and resume.
//
// Every decision that depends on the game mode reads "Mode" at that moment:
// mode 1 plays `levels` (CurrentLevel, playableLevels, Level), mode 2 plays
// `ParkourLevels` (CurrentLevelParkour, ParkourPlayableLevels, LevelChase),
// and any other mode makes those steps do nothing.
#pragma once

#include <string>
#include <vector>

#include "frontend/Scenes.h"
#include "gameplay/Game_Dialogues.h"
#include "gameplay/Level_Data.h"
#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/scene_event.h"
#include "platform/ui_widgets.h"

class SceneObject;
class SaveData;

class GameController : public Component {
public:
    // The controller of the current gameplay screen, set when it is created.
    static Ref<GameController> instance;

    Scenes MainMenu = Scenes::MainMenu;
    std::vector<Ref<SceneObject>> players;  // entry i is the vehicle of garage index i
    int playableLevels = 0;
    int ParkourPlayableLevels = 0;
    std::vector<Level_Data> levels;
    std::vector<Level_Data> ParkourLevels;
    Game_Dialogues Game_Elements;
    SceneEvent LevelCompleteEvent;
    SceneEvent LevelFailedEvent;
    SceneEvent LevelStartEvent;
    bool isTimerEnabled = false;
    bool Fuel = false;         // the empty tank has been handled; a refill clears it
    bool TimerPaused = false;  // while set the clock does not tick; completing a level sets it
    float LevelTime = 0;       // seconds left
    Ref<SceneObject> Environment;
    Ref<SceneObject> FuelPanel;
    Ref<SceneObject> RepairPanel;
    Ref<SceneObject> RespawnBtn;
    Ref<Image> SpeedoMeter;
    Ref<Image> FuelFill;
    Ref<UIParticle> Confeties;
    Ref<SceneObject> MoneyText;
    int k = 0;                           // index in players of the active vehicle
    std::vector<Ref<SceneObject>> Glow;  // highlights of the three steering buttons

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    // Set-up, run by the start sequence.
    void ActivePoliceCar();
    void ActiveGameLevel();
    void LevelObjective();
    // Steering button R (0 buttons, 1 wheel, 2 tilt); other values change nothing.
    void SetControl(int R);
    // Copies the world position, then the world rotation, of Position onto Player.
    void SetPlayerPosition(SceneObject* Player, SceneObject* Position);
    void LoadAd();

    // The countdown, once a second in game time.
    void GameTimer();

    // Fuel.
    void FuelRefilling();
    void Refill();
    void RefillOnCash();
    void Off();
    void Respawn();

    // The end of the level.
    void levelCompleted();
    void checkLevelReward();
    void Complete();
    void completeDialogue();
    void ConfParticles();
    void doubleRewardBtn();
    void doubleTheReward();
    void failedDialogue();
    void Fail();
    void NextBtn();
    void SkipLevel();
    void Skip();
    void restart();
    void mainMenu();
    void gamePause();
    void Pause();
    void resume();

    // The level being played in the stored mode, or null (another mode, or
    // an index outside the mode's list).
    Level_Data* currentLevelData();
    // The visit's outcome so far: won, lost, or neither yet.
    bool levelWon() const { return completed_; }
    bool levelLost() const { return failed_; }

    static void declare(ClassDecl<GameController>& d);

private:
    // The level list, current index, playable count and unlock counter of a mode.
    struct Track {
        std::vector<Level_Data>* levels = nullptr;
        int* current = nullptr;
        int playable = 0;
        int (SaveData::*unlocked)() const = nullptr;
        void (SaveData::*setUnlocked)(int) = nullptr;
    };
    // The track of the stored mode; false for any mode other than 1 and 2.
    bool track(Track& out);
    void chooseNextLevel(Track& t);
    void reloadScreen(const std::string& screen);
    void validate(DataProblems& out) const;

    int minutes = 0;
    int seconds = 0;
    std::string time;
    // Outcome of this visit: the first of completion and failure wins.
    bool completed_ = false;
    bool failed_ = false;
};
