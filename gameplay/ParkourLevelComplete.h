// The finish of a chase level: the player's vehicle opens the doors, the
// helicopter takes over 3 s later, and the level completes 4 s after that.
#pragma once

#include "platform/animator_host.h"
#include "platform/component.h"
#include "platform/lifetime.h"

class SceneObject;

class ParkourLevelComplete : public Component {
public:
    Ref<Animator> Door;
    Ref<Animator> Door1;
    Ref<Animator> HeliAnimator;
    Ref<SceneObject> HeliCam;  // films the helicopter

    void onTriggerEnter(SceneObject& other) override;
    // Hands the picture to the helicopter; skips whatever the screen lacks.
    void HeliAnim();
    void ParkourCom();

    static void declare(ClassDecl<ParkourLevelComplete>& d);

private:
    bool OneTime = false;
};
