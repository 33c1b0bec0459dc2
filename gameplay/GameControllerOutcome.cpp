// The end of a level: completion and its reward, failure, the buttons of the
// end panels, pause and resume.
#include <random>

#include "ads/Handler.h"
#include "core/SaveData.h"
#include "frontend/LoadScene.h"
#include "frontend/SoundManager.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelHold.h"
#include "gameplay/LevelPlay.h"
#include "platform/audio_out.h"
#include "platform/game_clock.h"
#include "platform/process_state.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/services.h"

namespace {
// The completion text stays up this long before Complete runs.
constexpr float kCompleteDelay = 5.0f;
constexpr float kConfettiDelay = 1.5f;

// Seeded on first use and then shared, so successive picks continue one sequence instead of
// restarting it.
std::mt19937& levelDice() {
    static std::mt19937 dice{std::random_device{}()};
    return dice;
}

void setVolume(float v) {
    if (AudioOut* audio = services().audio) audio->setVolume(v);
}
}  // namespace

THROTTLE_ON_RESET(GameControllerDice) { levelDice().seed(std::random_device{}()); }

void GameController::levelCompleted() {
    // One outcome per visit: a second completion (an enemy and a finish in
    // one level) would pay twice, and a failed level is not won afterwards.
    if (completed_ || failed_) return;
    // In a mode without a track nothing is paid or unlocked, and the visit stays undecided.
    Track t;
    if (!track(t)) return;
    checkLevelReward();
    SaveData& save = *SaveData::instance;
    const int unlocked = (save.*t.unlocked)();
    // Only winning the newest unlocked level opens another: index 2 with 3 unlocked raises the
    // counter to 4, while replaying index 0 leaves it at 3. The second test stops the counter at
    // one above the playable count.
    if (unlocked == *t.current + 1 && unlocked <= t.playable) (save.*t.setUnlocked)(unlocked + 1);
    completed_ = true;
    // A won level must not run into the failure sequence when its clock runs out.
    TimerPaused = true;
    setShown(Game_Elements.levelCompleteText, true);
    // Raised after completed_ is set, so a listener already sees levelWon() as true, and one that
    // calls levelCompleted again returns at the guard instead of paying twice.
    LevelCompleteEvent.invoke();
    invoke("Complete", kCompleteDelay);
}

// Coins are paid here, at the moment of winning, not when the end panel opens. doubleTheReward
// relies on this and later adds only the second half.
void GameController::checkLevelReward() {
    Level_Data* level = currentLevelData();
    if (!level) return;
    if (!level->isRewardBase) {
        setShown(Game_Elements.gameCompleteRewardCoinsObj, false);
        setShown(Game_Elements.doubleRewardBtn, false);
    } else if (level->coinReward >= 1) {
        if (Text* figure = Game_Elements.levelCompleteReward.get()) figure->text = std::to_string(level->coinReward);
        SaveData::instance->addCoins(level->coinReward);
    } else {
        setShown(Game_Elements.gameCompleteRewardCoinsObj, false);
    }
}

// completeDialogue is handed over as a callback, so the end panel opens when ShowInt runs it
// rather than straight from here.
void GameController::Complete() {
    if (Handler* h = Handler::find()) h->ShowInt(AfterLoading(this, &GameController::completeDialogue), false);
}

void GameController::completeDialogue() {
    LoadAd();
    // Silences the game under the end panel; reloadScreen turns the volume up again on the way
    // out.
    setVolume(0);
    setShown(Game_Elements.levelCompleteText, false);
    setShown(Game_Elements.LevelComplete, true);
    invoke("ConfParticles", kConfettiDelay);
}

void GameController::ConfParticles() {
    if (UIParticle* confetti = Confeties.get()) confetti->play();
}

void GameController::doubleRewardBtn() {
    if (Handler* h = Handler::find())
        h->ShowRewardedAdsBoth(RewardUserDelegate(this, &GameController::doubleTheReward));
}

// Doubles the level's figures in place, then pays half of the new coin figure because
// checkLevelReward has already paid the original: 200 becomes 400 on the label and 200 more coins
// are added.
void GameController::doubleTheReward() {
    Level_Data* level = currentLevelData();
    if (!level) return;
    level->coinReward *= 2;
    level->gemReward *= 2;
    if (Text* figure = Game_Elements.levelCompleteReward.get()) figure->text = std::to_string(level->coinReward);
    SaveData::instance->addCoins(level->coinReward / 2);
    // The stored figure is now the doubled one, so another press would double it again; hiding the
    // button prevents that.
    setShown(Game_Elements.doubleRewardBtn, false);
}

void GameController::failedDialogue() {
    if (Handler* h = Handler::find()) h->ShowInt(AfterLoading(this, &GameController::Fail), false);
}

void GameController::Fail() {
    setVolume(0);
    setShown(Game_Elements.levelFailedText, false);
    setShown(Game_Elements.LevelFailed, true);
}

// Writes the choice through t.current, the index of the level the mode plays. With 5 playable
// levels, index 1 and 3 unlocked lead to index 2, while index 4 is the last and leads to a random
// one from 0 to 3.
void GameController::chooseNextLevel(Track& t) {
    playClickSound();
    const bool lastPlayed = *t.current >= t.playable - 1;
    const bool allUnlocked = (SaveData::instance->*t.unlocked)() >= t.playable;
    if (lastPlayed || allUnlocked) {
        // Any level but the last playable one; with a single level, that level.
        const int highest = t.playable - 2;
        *t.current = highest <= 0 ? 0 : std::uniform_int_distribution<int>(0, highest)(levelDice());
    } else {
        *t.current += 1;
    }
}

void GameController::reloadScreen(const std::string& screen) {
    setVolume(1);
    // The target name is stored before the loading screen is shown, so it is in place for anything
    // that starts with that object.
    LoadScene::SceneName = screen;
    setShown(Game_Elements.LoadingScreen, true);
}

namespace {
// Next, skip and restart reopen whichever screen is active; the standard gameplay screen is used
// when there is no loader or the name is empty.
std::string thisScreen() {
    std::string name = services().loader ? services().loader->activeSceneName() : std::string();
    return name.empty() ? sceneName(Scenes::Gameplay) : name;
}
}  // namespace

void GameController::NextBtn() {
    LoadAd();
    Track t;
    if (!track(t)) return;
    chooseNextLevel(t);
    reloadScreen(thisScreen());
}

void GameController::SkipLevel() {
    if (Handler* h = Handler::find()) h->ShowRewardedAdsBoth(RewardUserDelegate(this, &GameController::Skip));
}

void GameController::Skip() {
    Track t;
    if (!track(t)) return;
    SaveData& save = *SaveData::instance;
    (save.*t.setUnlocked)((save.*t.unlocked)() + 1);
    // Runs after the unlock counter is raised, because the choice compares that counter with the
    // playable count.
    chooseNextLevel(t);
    reloadScreen(thisScreen());
}

void GameController::restart() {
    LoadAd();
    playClickSound();
    reloadScreen(thisScreen());
}

void GameController::mainMenu() {
    LoadAd();
    playClickSound();
    reloadScreen(sceneName(MainMenu));
}

void GameController::gamePause() {
    if (Handler* h = Handler::find()) h->ShowInt(AfterLoading(this, &GameController::Pause), true);
}

// Time scale 0 also halts the level countdown, which runs in game time. The scale and the volume
// stay at 0 until something restores them, as resume does.
void GameController::Pause() {
    LoadAd();
    services().clock->setTimeScale(0);
    setVolume(0);
    setShown(Game_Elements.PauseMenu, true);
}

void GameController::resume() {
    LoadAd();
    // A pause opened over the objective returns to the held level, still waiting for GO.
    services().clock->setTimeScale(LevelHold::holdingTime() ? 0 : 1);
    setVolume(1);
    setShown(Game_Elements.PauseMenu, false);
}
