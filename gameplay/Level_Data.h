// One level of the gameplay screen as its author sets it up: the content to
// keep, where the vehicle starts, the objective, the time limit and the reward.
#pragma once

#include <string>

#include "platform/lifetime.h"
#include "platform/reflect.h"
#include "platform/scene_object.h"

struct Level_Data {
    Ref<SceneObject> LevelObject;  // everything of the level; destroyed when another level is played
    Ref<SceneObject> SpawnPoint;   // the vehicle starts at its world position and rotation
    std::string Objectives;        // empty: no objective panel
    bool isTimeBased = false;
    int Minutes = 0;
    int Seconds = 0;
    bool isRewardBase = false;
    int coinReward = 0;
    int gemReward = 0;  // doubled with the coins, never paid

    static void declare(RecordDecl<Level_Data>& d) {
        d.named("Level_Data")
            .field("LevelObject", &Level_Data::LevelObject)
            .field("SpawnPoint", &Level_Data::SpawnPoint)
            .field("Objectives", &Level_Data::Objectives)
            .field("isTimeBased", &Level_Data::isTimeBased)
            .field("Minutes", &Level_Data::Minutes)
            .field("Seconds", &Level_Data::Seconds)
            .field("isRewardBase", &Level_Data::isRewardBase)
            .field("coinReward", &Level_Data::coinReward)
            .field("gemReward", &Level_Data::gemReward);
    }
};
