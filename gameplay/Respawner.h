// A respawn point of a chase level: the respawn button brings the player's
// vehicle here, stopped.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/scene_object.h"

class Respawner : public Component {
public:
    Ref<SceneObject> Sp;  // the respawn pose

    // Stops the player's vehicle and places it at Sp.
    void Respawn();

    static void declare(ClassDecl<Respawner>& d) {
        d.field("Sp", &Respawner::Sp).method("Respawn", &Respawner::Respawn);
    }
};
