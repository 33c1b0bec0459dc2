/*
 * Runs the finish as a chain of delayed calls. The trigger enables the door animators and
 * schedules HeliAnim, which switches the picture over and schedules ParkourCom, which tells the
 * live controller that the level is completed.
 */
#include "gameplay/ParkourLevelComplete.h"

#include "gameplay/CamTriggers.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelPlay.h"
#include "gameplay/TrailsEffects.h"
#include "gameplay/nitro.h"
#include "platform/scene_object.h"
#include "platform/services.h"

namespace {
constexpr float kHeliDelay = 3;
constexpr float kCompleteDelay = 4;

// Enabling the animator is what sets it going; an unset one is skipped.
void start(const Ref<Animator>& animator) {
    if (Animator* a = animator.get()) a->setEnabled(true);
}
}  // namespace

void ParkourLevelComplete::onTriggerEnter(SceneObject& other) {
    // OneTime admits a single contact: a second one would schedule the chain again and report
    // completion twice.
    if (other.tag() != "Player" || OneTime) return;
    logInfo("Here");
    start(Door);
    start(Door1);
    invoke("HeliAnim", kHeliDelay);
    OneTime = true;
}

void ParkourLevelComplete::HeliAnim() {
    // The boost stops where it is: its effects stay as they were.
    if (nitro* n = services().scene->findObjectOfType<nitro>()) n->setEnabled(false);
    if (TrailsEffects* t = TrailsEffects::instance.get()) setShown(t->Car, false);
    if (CamTriggers* c = CamTriggers::instance.get()) setShown(c->CamStatic, false);
    setShown(HeliCam, true);
    start(HeliAnimator);
    // Scheduled even when some of the objects above were absent, so completion does not depend on
    // them. The delay counts from here, about 7 s after the contact in all.
    invoke("ParkourCom", kCompleteDelay);
}

void ParkourLevelComplete::ParkourCom() {
    if (GameController* gc = GameController::instance.get()) gc->levelCompleted();
}

void ParkourLevelComplete::declare(ClassDecl<ParkourLevelComplete>& d) {
    d.field("Door", &ParkourLevelComplete::Door)
        .field("Door1", &ParkourLevelComplete::Door1)
        .field("HeliAnimator", &ParkourLevelComplete::HeliAnimator)
        .field("HeliCam", &ParkourLevelComplete::HeliCam)
        .field("OneTime", &ParkourLevelComplete::OneTime)
        .method("HeliAnim", &ParkourLevelComplete::HeliAnim)
        .method("ParkourCom", &ParkourLevelComplete::ParkourCom);
}

THROTTLE_COMPONENT(ParkourLevelComplete)
