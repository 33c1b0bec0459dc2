// Level selection: the mode choice, then the numbered or chase level
// buttons that saved progress opens. A level button asks for a menu
// interstitial and the continuation leaves through the loading panel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/Scenes.h"
#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/ui_widgets.h"

class SceneObject;
class LevelSelection;

// What a level button's click listener carries: its place in the sorted
// list and the controller to call.
struct LevelButtonListener {
    int LevelIndex = 0;
    Ref<LevelSelection> controller;

    void operator()() const;
    static void declare(RecordDecl<LevelButtonListener>& d);
};

class LevelSelection : public Component {
public:
    // The current screen's controller, set when it is created.
    static Ref<LevelSelection> instance;

    Scenes PreviousScene = Scenes::MainMenu;
    Scenes NextScene = Scenes::Gameplay;
    bool Locked = false;  // true: buttons open by saved progress
    int PlayableLevels = 10;
    int PlayableLevelsChase = 10;
    Ref<SceneObject> LoadingScreen;     // the screen's loading panel
    Ref<SceneObject> LevelsPanel;       // its descendants are the mode-1 buttons
    Ref<SceneObject> LevelsPanelChase;  // and the mode-2 buttons
    Ref<SceneObject> ModeSelection;
    Ref<SceneObject> LevelSelectionOld;
    Ref<SceneObject> LevelSelectionChase;
    std::vector<Ref<Button>> LevelButtons;       // mode 1, in level order
    std::vector<Ref<Button>> LevelButtonsChase;  // mode 2, in level order
    int L = 0;                                   // the level chosen by the last level button

    void onCreate() override;
    void onStart() override;

    void CacheButtons();
    void CacheButtonsChase();
    void LevelsInit();
    void LevelsInitChase();
    // 1 and 2 open that mode's list, 3 leaves at once; every value is stored under "playMode".
    void playMode(int modeID);
    void BackBtn();
    void SoundBtn();
    void LoadAd();
    // A level button: asks for the menu interstitial with PlayLevelNew after it; no facade, no start.
    void PlayLevel(int level);
    void PlayLevelNew();

    static void declare(ClassDecl<LevelSelection>& d);

    // A level button's name as its level number; none when it is not a decimal integer.
    static std::optional<int> levelNumber(const std::string& name);

private:
    void cache(const Ref<SceneObject>& panel, std::vector<Ref<Button>>& buttons);
    void initLocks(std::vector<Ref<Button>>& buttons, int playable, int unlocked, const Ref<SceneObject>& list);
    void leaveFor(Scenes target);
    void check(DataProblems& out) const;
};
