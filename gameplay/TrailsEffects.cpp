/*
 * Counts a cool-down down each frame and turns contact with a tagged obstacle into a hit, passed
 * to nitro and to the vehicle's crash sound. Other components reach this vehicle's effect objects
 * through the static instance, which is set in onStart and cleared on reset.
 */
#include "gameplay/TrailsEffects.h"

#include "gameplay/LevelPlay.h"
#include "gameplay/VehicleAudio.h"
#include "gameplay/nitro.h"
#include "platform/game_clock.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"
#include "platform/services.h"

Ref<TrailsEffects> TrailsEffects::instance;

THROTTLE_ON_RESET(TrailsEffects) { TrailsEffects::instance.reset(); }

namespace {
constexpr float kCoolDown = 3;
}

void TrailsEffects::onStart() { instance = this; }

void TrailsEffects::onFrame() { Timer -= services().clock->deltaTime(); }

void TrailsEffects::onTriggerEnter(SceneObject& other) {
    if (other.tag() != "TrafficLight") return;
    logInfo("Trigger");
    // Contacts during the cool-down are dropped, not queued: after a hit, one 2 s later is ignored
    // and one 3.1 s later counts.
    if (Timer <= 0) DamageReceive();
}

// Timer is checked by the trigger, not here, so a direct call is not held back by it.
void TrailsEffects::DamageReceive() {
    logInfo("Rec");
    if (nitro* n = nitro::instance.get()) n->Damage();
    // The player hears every hit that costs health, glancing or not.
    if (VehicleAudio* sound = VehicleAudio::ofPlayerVehicle()) sound->Crash(sound->damageHitVolume);
    Timer = kCoolDown;
}

void TrailsEffects::declare(ClassDecl<TrailsEffects>& d) {
    d.field("NOS", &TrailsEffects::NOS)
        .field("TRAILS", &TrailsEffects::TRAILS)
        .field("Car", &TrailsEffects::Car)
        .field("Timer", &TrailsEffects::Timer)
        .method("DamageReceive", &TrailsEffects::DamageReceive);
}

THROTTLE_COMPONENT(TrailsEffects)
