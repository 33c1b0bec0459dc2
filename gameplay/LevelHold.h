// A panel that holds the level while it is up. Every hold takes the driving
// input away from the player's car, so nothing rolls or revs under a panel
// (the level-complete and failed panels). With `stopTime` (the objective
// panel) game time also stands still, as the pause stands it: the car waits
// at its start pose and a timed level's clock counts only from GO, the
// press that hides the panel.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"

class VehicleController;

class LevelHold : public Component {
public:
    bool stopTime = true;

    // True while a hold that stops time is up; resuming from the pause leaves time stopped then.
    static bool holdingTime();

    void onEnable() override;
    void onFrame() override;
    void onDisable() override;

    static void declare(ClassDecl<LevelHold>& d);

private:
    void keepPanelTimers(float realSeconds);

    Ref<VehicleController> car_;
    bool stopping_ = false;
    bool panelOffered_ = false;
    float shownFor_ = 0;  // real seconds since the showing
};
