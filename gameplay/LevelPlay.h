// What the level-play components share: the stored game mode, the player's
// vehicle, developer lines, and showing optional objects of the screen.
#pragma once

#include <string_view>

#include "platform/debug_log.h"
#include "platform/lifetime.h"
#include "platform/scene_object.h"

class SceneObject;
class VehicleController;

// The game mode stored under "Mode", read afresh at each use (0 when absent).
int currentMode();

// The player's vehicle object, players[k] of the live controller, or null.
SceneObject* playerVehicle();
// The vehicle controller on `vehicle` or below it, or null.
VehicleController* vehicleControllerOf(SceneObject* vehicle);
// The controller of the player's vehicle, or null when there is none.
VehicleController* playerVehicleController();

// True when the object exists and is itself shown.
bool isShown(const Ref<SceneObject>& object);
