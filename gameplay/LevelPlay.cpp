/*
 * Lookups shared by the level components. They are made from live state at each call, so a missing
 * service, controller or vehicle comes back as 0, null or false.
 */
#include "gameplay/LevelPlay.h"

#include "core/Keys.h"
#include "gameplay/GameController.h"
#include "platform/debug_log.h"
#include "platform/prefs_store.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/vehicle_controller.h"

int currentMode() { return services().prefs ? services().prefs->getInt(Keys::Mode, 0) : 0; }

SceneObject* playerVehicle() {
    GameController* gc = GameController::instance.get();
    // Both ends are checked before the cast below, where a negative k would become a huge index;
    // with three players, k = 3 gives null.
    if (!gc || gc->k < 0 || gc->k >= static_cast<int>(gc->players.size())) return nullptr;
    return gc->players[static_cast<std::size_t>(gc->k)].get();
}

VehicleController* vehicleControllerOf(SceneObject* vehicle) {
    if (!vehicle) return nullptr;
    // A controller on the vehicle itself wins over one on a child.
    if (auto* v = vehicle->getComponent<VehicleController>()) return v;
    return vehicle->getComponentInChildren<VehicleController>(true);
}

VehicleController* playerVehicleController() { return vehicleControllerOf(playerVehicle()); }

bool isShown(const Ref<SceneObject>& object) {
    SceneObject* o = object.get();
    return o && o->activeSelf();
}
