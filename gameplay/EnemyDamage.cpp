/*
 * Turns player contact into damage and, at zero, into a completed level. The health is kept
 * nowhere but in the gauge's fill amount, so a screen without a DamageBar or its image takes no
 * damage.
 */
#include "gameplay/EnemyDamage.h"

#include "gameplay/DamageBar.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelPlay.h"
#include "platform/game_clock.h"
#include "platform/physics_host.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/ui_widgets.h"

namespace {
// A full gauge of 1 lasts ten seconds of contact.
constexpr float kDrainPerSecond = 0.1f;
constexpr float kDefeatedDrag = 10;
}  // namespace

RigidBody* EnemyDamage::enemyBody() const {
    // The contact volume may be a child of the enemy's body.
    for (SceneObject* o = &gameObject(); o; o = o->parent())
        if (auto* body = o->getComponent<RigidBody>()) return body;
    return nullptr;
}

void EnemyDamage::onTriggerStay(SceneObject& other) {
    if (other.tag() != "Player") return;
    logInfo("Player");
    GetDamaged();
}

void EnemyDamage::GetDamaged() {
    DamageBar* bar = services().scene->findObjectOfType<DamageBar>();
    Image* health = bar ? bar->_My_Fill.get() : nullptr;
    if (!health) return;
    if (health->fillAmount > 0)
        health->setFillAmount(health->fillAmount - kDrainPerSecond * services().clock->deltaTime());
    // Contact goes on after the gauge is empty, so OneTime keeps later steps from repeating the
    // defeat. The drain and this test share a call: the step that empties the gauge also ends the
    // level.
    if (health->fillAmount <= 0 && !OneTime) {
        if (RigidBody* body = enemyBody()) body->setDrag(kDefeatedDrag);
        if (GameController* gc = GameController::instance.get()) gc->levelCompleted();
        OneTime = true;
    }
}

void EnemyDamage::declare(ClassDecl<EnemyDamage>& d) {
    d.field("OneTime", &EnemyDamage::OneTime).method("GetDamaged", &EnemyDamage::GetDamaged);
}

THROTTLE_COMPONENT(EnemyDamage)
