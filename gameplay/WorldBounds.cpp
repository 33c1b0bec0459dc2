/*
 * Checks each frame whether the player's vehicle or another watched one is outside a box on the
 * ground plane or under the floor height, and moves it back if so. onStart has to run first,
 * because it records the poses that onFrame later pairs with the watched vehicles by index. The
 * player takes a separate path through returnPlayer, which picks the destination and shows a timed
 * message. Both paths add to the same count.
 */
#include "gameplay/WorldBounds.h"

#include <cmath>

#include "gameplay/GameController.h"
#include "gameplay/LevelPlay.h"
#include "gameplay/Respawner.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/vehicle_controller.h"

void WorldBounds::onStart() {
    // Taken at start, after the controller has placed the level's vehicles.
    starts_.clear();
    for (const Ref<SceneObject>& o : others) {
        SceneObject* s = o.get();
        // An empty slot still gets a default entry, so starts_[i] keeps belonging to others[i].
        starts_.push_back(s ? Start{s->position(), s->rotation()} : Start{});
    }
}

bool WorldBounds::outside(Vector3 p) const {
    // halfSize.y is measured along z. A point exactly on the edge is inside: with center.x 0 and
    // halfSize.x 200, x = 200 stays and 200.1 is out.
    return p.y < floor || std::abs(p.x - center.x) > halfSize.x || std::abs(p.z - center.z) > halfSize.y;
}

void WorldBounds::returnPlayer() {
    VehicleController* vehicle = playerVehicleController();
    if (!vehicle) return;
    // The level's own respawner knows the furthest checkpoint reached.
    Respawner* r = respawner.get();
    if (!r) r = services().scene->findObjectOfType<Respawner>();
    if (r && r->Sp) {
        r->Respawn();
    } else {
        GameController* gc = GameController::instance.get();
        Level_Data* level = gc ? gc->currentLevelData() : nullptr;
        SceneObject* pose = level ? level->SpawnPoint.get() : nullptr;
        if (!pose) pose = spawn.get();
        // With no pose the vehicle stays put, and neither the count nor the message changes.
        if (!pose) return;
        vehicle->transport(pose->position(), pose->rotation());
    }
    ++returns_;
    if (SceneObject* m = message.get()) {
        m->setActive(true);
        invoke("HideMessage", messageSeconds);
    }
}

void WorldBounds::HideMessage() {
    if (SceneObject* m = message.get()) m->setActive(false);
}

void WorldBounds::onFrame() {
    if (SceneObject* player = playerVehicle(); player && player->activeInHierarchy() && outside(player->position())) {
        logInfo("WorldBounds: " + player->name() + " left the playable area; putting it back");
        returnPlayer();
    }
    // Vehicles appended to others after the start have no recorded pose and are left alone.
    for (std::size_t i = 0; i < others.size() && i < starts_.size(); ++i) {
        SceneObject* o = others[i].get();
        if (!o || !o->activeInHierarchy() || !outside(o->position())) continue;
        if (VehicleController* v = vehicleControllerOf(o)) {
            logInfo("WorldBounds: " + o->name() + " left the playable area; putting it back at its start");
            v->transport(starts_[i].position, starts_[i].rotation);
            ++returns_;
        }
    }
}

void WorldBounds::check(DataProblems& out) const {
    // Written as not greater than zero so that NaN is reported too.
    if (!(halfSize.x > 0) || !(halfSize.y > 0)) out.push_back({"halfSize", "a positive half-size along x and z"});
}

void WorldBounds::declare(ClassDecl<WorldBounds>& d) {
    d.field("center", &WorldBounds::center)
        .field("halfSize", &WorldBounds::halfSize)
        .field("floor", &WorldBounds::floor)
        .field("respawner", &WorldBounds::respawner)
        .field("spawn", &WorldBounds::spawn)
        .field("others", &WorldBounds::others)
        .field("message", &WorldBounds::message)
        .field("messageSeconds", &WorldBounds::messageSeconds)
        .method("returnPlayer", &WorldBounds::returnPlayer)
        .method("HideMessage", &WorldBounds::HideMessage)
        .validate(&WorldBounds::check);
}

THROTTLE_COMPONENT(WorldBounds)
