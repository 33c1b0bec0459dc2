// The garage: one vehicle on show at a time with its stat bars, price and
// ways to unlock it; buying with coins or gems; play through the menu
// interstitial, which saves the chosen vehicle's index.
#pragma once

#include <memory>
#include <vector>

#include "frontend/PlayerAttributes.h"
#include "frontend/Scenes.h"
#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/scene_event.h"
#include "platform/scene_loader.h"

class SceneObject;

class PlayerSelection : public Component {
public:
    // The current garage, set when it is created.
    static Ref<PlayerSelection> instance;

    Scenes PreviousScene = Scenes::MainMenu;
    Scenes NextScene = Scenes::LevelSelection;
    Selection_Elements Selection_UI;
    std::vector<PlayerAttributes> Players;  // the gameplay screen's vehicle order
    std::shared_ptr<AsyncOperation> async;
    int current = 0;  // index in Players of the vehicle on show
    Ref<SceneObject> mainCamera;
    Ref<SceneObject> cameraDefaultPosition;  // the camera's rest pose
    bool defaultPosition = false;            // while set, the camera glides to its rest pose
    bool ifCustomization = false;            // whether the garage manages the customise button
    SceneEvent onCustomization;
    SceneEvent backtoPlayerSelection;
    Ref<SceneObject> Garage;
    std::vector<Ref<SceneObject>> Lock;  // each vehicle's lock badge

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    // The arrows and the vehicle buttons; all three wrap around the list.
    void Next();
    void Previous();
    void PlayerSelect(int S);
    // Buys the vehicle on show with coins or gems; too few is refused silently.
    void buyPlayer();
    // Unlocks the vehicle on show at once, without condition.
    void buyWithWatchVideo();
    // The watch-video offer through a rewarded ad: the vehicle on show now is unlocked when the reward comes.
    void WatchVideoUnlock();
    void PlayLevel();
    void BackBtn();
    void cutmizationActive();

    void GetPlayerInfo();
    void checkPlayerPurchasing();
    // The continuation after the interstitial: saves the choice and starts LevelStart.
    void Play();
    Task LevelStart();
    void LoadAd();
    void playBtnSound();

    static void declare(ClassDecl<PlayerSelection>& d);

private:
    int videoVehicle_ = -1;  // the vehicle a pending watch-video reward unlocks
    void videoRewarded();
    void unlock(PlayerAttributes& v);
    void showAt(int index);
    void check(DataProblems& out) const;
};
