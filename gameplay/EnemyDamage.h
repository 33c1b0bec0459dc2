// The chased enemy: its health drains 0.1 a second while the player's
// vehicle touches its trigger volume, and when it is empty the enemy slows
// to a stop and the level is completed, once.
#pragma once

#include "platform/component.h"

class SceneObject;

class EnemyDamage : public Component {
public:
    void onTriggerStay(SceneObject& other) override;
    // One physics step of contact.
    void GetDamaged();

    static void declare(ClassDecl<EnemyDamage>& d);

private:
    bool OneTime = false;  // the defeat has been handled
};
