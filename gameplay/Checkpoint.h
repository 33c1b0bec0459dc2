// A respawn point along a chase route: once the player's vehicle has driven
// through its volume, the level's respawner brings the vehicle back here.
// The respawn only moves forward: driving back through an earlier
// checkpoint (a lower order) leaves it at the furthest one reached.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"

class Respawner;
class SceneObject;

class Checkpoint : public Component {
public:
    Ref<Respawner> respawner;  // the level's respawner
    Ref<SceneObject> point;    // the respawn pose; this object's own pose when empty
    int order = 0;             // place along the route, rising towards the finish

    void onTriggerEnter(SceneObject& other) override;
    // Whether the player's vehicle has driven through it since the screen loaded.
    bool reached() const { return reached_; }

    static void declare(ClassDecl<Checkpoint>& d);
    void check(DataProblems& out) const;

private:
    bool reached_ = false;
};
