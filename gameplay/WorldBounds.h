// The edge of a level: a vehicle that leaves the playable area or drops
// below the floor is put back, stopped, instead of driving on in the void.
// The player goes to the furthest checkpoint reached (through the level's
// respawner), else to the spawn of the level being played, else (a free
// drive) to `spawn`; any other watched vehicle (the enemy) goes back to
// where it stood when the bounds started.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/math.h"

class Respawner;
class SceneObject;

class WorldBounds : public Component {
public:
    Vector3 center;                        // middle of the playable area (world x, z; y unused)
    Vector2 halfSize{200, 200};            // half the area along x and along z
    float floor = -10;                     // world height below which a vehicle is lost
    Ref<Respawner> respawner;              // the player's way back; the live level's respawner when empty
    Ref<SceneObject> spawn;                // the player's pose when no level is played
    std::vector<Ref<SceneObject>> others;  // more vehicles to keep in, each back to its start pose
    Ref<SceneObject> message;              // shown for messageSeconds after the player is put back
    float messageSeconds = 2;

    void onStart() override;
    void onFrame() override;

    // Whether a world position is outside the area or below the floor.
    bool outside(Vector3 p) const;
    // Puts the player's vehicle back as a lost one is; nothing without a vehicle or a pose.
    void returnPlayer();
    void HideMessage();
    // How many times a vehicle has been put back since the level started.
    int returns() const { return returns_; }

    static void declare(ClassDecl<WorldBounds>& d);
    void check(DataProblems& out) const;

private:
    struct Start {
        Vector3 position;
        Quaternion rotation;
    };
    std::vector<Start> starts_;  // of `others`, in order
    int returns_ = 0;
};
