// The garage's records: one vehicle's entry (PlayerAttributes) and the
// garage's widgets (Selection_Elements), both filled in screen data.
#pragma once

#include "platform/lifetime.h"
#include "platform/reflect.h"
#include "platform/ui_widgets.h"

class SceneObject;

struct PlayerAttributes {
    int playerID = 0;               // stable id; names the ownership key
    Ref<SceneObject> PlayerObject;  // the model shown in the garage
    int Speed = 0;                  // 0..100, the speed bar
    int Health = 0;                 // 0..100, the handling bar
    int Acceleration = 0;           // 0..100, the acceleration bar
    bool Locked = false;            // recomputed from the store for every vehicle but the first
    bool UnlockThroughGems = false;
    bool UnlockThroughWatchVideo = false;
    bool UnlockThroughCoins = false;  // coins win over gems, gems over the video offer
    int CoinsPrice = 0;               // also the gem price

    static void declare(RecordDecl<PlayerAttributes>& d);
};

struct Selection_Elements {
    Ref<SceneObject> LoadingScreen;
    Ref<Image> Speed_Bar;
    Ref<Image> Handling_Bar;
    Ref<Image> Acceleration_Bar;
    Ref<Button> PlayBtn;
    Ref<SceneObject> NextBtn;  // the garage never shows or hides the arrows
    Ref<SceneObject> PrevBtn;
    Ref<Button> BuyButton;
    Ref<Button> buywithGems;
    Ref<Button> buywithWatchVideo;
    Ref<Text> playerPrice;
    Ref<SceneObject> priceObject;
    Ref<SceneObject> customizedButton;

    static void declare(RecordDecl<Selection_Elements>& d);
};
