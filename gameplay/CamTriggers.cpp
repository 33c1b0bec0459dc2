/*
 * Swaps the two cameras on the first trigger entry and then ignores later ones. OneTime is the
 * latch, and it is also a declared field beside the two cameras.
 */
#include "gameplay/CamTriggers.h"

#include "gameplay/LevelPlay.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"

Ref<CamTriggers> CamTriggers::instance;

// The static outlives a screen, so a reset has to clear it.
THROTTLE_ON_RESET(CamTriggers) { CamTriggers::instance.reset(); }

void CamTriggers::onStart() { instance = this; }

void CamTriggers::onTriggerEnter(SceneObject&) {
    if (OneTime) return;
    setShown(VehicleCam, false);
    setShown(CamStatic, true);
    OneTime = true;
}

void CamTriggers::declare(ClassDecl<CamTriggers>& d) {
    d.field("CamStatic", &CamTriggers::CamStatic)
        .field("VehicleCam", &CamTriggers::VehicleCam)
        .field("OneTime", &CamTriggers::OneTime);
}

THROTTLE_COMPONENT(CamTriggers)
