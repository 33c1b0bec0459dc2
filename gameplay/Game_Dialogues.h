// The gameplay screen's panels, banners and texts, as one record of its controller.
#pragma once

#include "platform/lifetime.h"
#include "platform/reflect.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"

struct Game_Dialogues {
    Ref<SceneObject> levelCompleteText;  // banner shown at once on completion
    Ref<SceneObject> LevelComplete;      // panel shown after the interstitial moment
    Ref<SceneObject> levelFailedText;
    Ref<SceneObject> LevelFailed;
    Ref<Text> levelCompleteReward;  // the coin figure on the level-complete panel
    Ref<SceneObject> gameCompleteRewardCoinsObj;
    Ref<SceneObject> doubleRewardBtn;
    Ref<SceneObject> PauseMenu;
    Ref<SceneObject> LoadingScreen;  // showing it loads the screen named in LoadScene::SceneName
    Ref<SceneObject> Timer;          // shown only for timed levels
    Ref<Text> Timer_txt;
    Ref<SceneObject> objectivePanel;
    Ref<Text> objectiveText;

    static void declare(RecordDecl<Game_Dialogues>& d) {
        d.named("Game_Dialogues")
            .field("levelCompleteText", &Game_Dialogues::levelCompleteText)
            .field("LevelComplete", &Game_Dialogues::LevelComplete)
            .field("levelFailedText", &Game_Dialogues::levelFailedText)
            .field("LevelFailed", &Game_Dialogues::LevelFailed)
            .field("levelCompleteReward", &Game_Dialogues::levelCompleteReward)
            .field("gameCompleteRewardCoinsObj", &Game_Dialogues::gameCompleteRewardCoinsObj)
            .field("doubleRewardBtn", &Game_Dialogues::doubleRewardBtn)
            .field("PauseMenu", &Game_Dialogues::PauseMenu)
            .field("LoadingScreen", &Game_Dialogues::LoadingScreen)
            .field("Timer", &Game_Dialogues::Timer)
            .field("Timer_txt", &Game_Dialogues::Timer_txt)
            .field("objectivePanel", &Game_Dialogues::objectivePanel)
            .field("objectiveText", &Game_Dialogues::objectiveText);
    }
};
