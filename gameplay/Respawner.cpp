/*
 * Moves the player's vehicle to the pose of Sp through its controller; with either missing,
 * nothing moves.
 */
#include "gameplay/Respawner.h"

#include "gameplay/LevelPlay.h"
#include "platform/scene_object.h"
#include "platform/vehicle_controller.h"

void Respawner::Respawn() {
    SceneObject* pose = Sp.get();
    VehicleController* vehicle = playerVehicleController();
    if (!pose || !vehicle) return;
    vehicle->transport(pose->position(), pose->rotation());
}

THROTTLE_COMPONENT(Respawner)
