// The chased enemy: its health drains 0.1 a second while the player's
// vehicle touches its trigger volume, and when it is empty the enemy slows
// to a stop and the level is completed, once.
#pragma once

#include "platform/component.h"

class RigidBody;
class SceneObject;

class EnemyDamage : public Component {
public:
    void onTriggerStay(SceneObject& other) override;
    // One physics step of contact.
    void GetDamaged();

    static void declare(ClassDecl<EnemyDamage>& d);

private:
    // The enemy's rigid body: on this object or the nearest parent that has one.
    RigidBody* enemyBody() const;
    bool OneTime = false;  // the defeat has been handled
};
