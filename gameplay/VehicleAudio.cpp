#include "gameplay/VehicleAudio.h"

#include <algorithm>
#include <cmath>

#include "gameplay/LevelPlay.h"
#include "gameplay/nitro.h"
#include "platform/audio_out.h"
#include "platform/game_clock.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/vehicle_controller.h"

namespace {
// Per second: how fast the sound catches up with what the car does. Fast
// enough to follow a gear change, slow enough that a bump does not warble.
constexpr float kFollowRate = 10;
// Seconds of game time between two crashes: one hit spreads over a few
// physics steps, and an obstacle that costs health is also a solid hit.
constexpr float kCrashGap = 0.35f;
// Metres between two cars' centres within which a hit may be the one between
// them: both read it, and only the player's car sounds it.
constexpr float kSharedHitDistance = 7;
// Revs just after a change up, as a share of the revs at the change.
constexpr float kRevsAfterChange = 0.55f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

VehicleController* VehicleAudio::controller() const { return vehicleControllerOf(&gameObject()); }

VehicleAudio* VehicleAudio::ofPlayerVehicle() {
    SceneObject* v = playerVehicle();
    return v ? v->getComponent<VehicleAudio>() : nullptr;
}

float VehicleAudio::enginePitchFor(float speed, float maxSpeed, float throttle) const {
    const float ratio = maxSpeed > 0 ? clamp01(std::abs(speed) / maxSpeed) : 0.0f;
    const int n = std::max(1, gears);
    const float g = ratio * static_cast<float>(n);
    const int gear = std::min(static_cast<int>(g), n - 1);
    const float within = g - static_cast<float>(gear);
    // First gear climbs from idle; every later one from the revs a change up leaves.
    const float revs = gear == 0 ? within : kRevsAfterChange + (1 - kRevsAfterChange) * within;
    // Higher gears sing a little higher at the same revs, and the throttle lifts the note.
    const float span = topPitch - idlePitch;
    return idlePitch + span * revs * (0.6f + 0.4f * ratio) + 0.05f * span * clamp01(throttle);
}

float VehicleAudio::distanceGain() const {
    SceneObject* ear = listener.get();
    if (!ear || rolloffDistance <= 0) return 1;
    const float d = (ear->position() - gameObject().position()).length();
    return 1 / (1 + d / rolloffDistance);
}

bool VehicleAudio::sharedWithPlayer() const {
    SceneObject* player = playerVehicle();
    if (!player || player == &gameObject() || !player->activeInHierarchy() || !player->getComponent<VehicleAudio>())
        return false;
    return (player->position() - gameObject().position()).length() < kSharedHitDistance;
}

void VehicleAudio::Crash(float volume) {
    AudioOut* audio = services().audio;
    if (!audio || crashQuietFor_ > 0 || volume <= 0) return;
    audio->playOneShot(crashClip, clamp01(volume) * distanceGain());
    crashQuietFor_ = kCrashGap;
}

void VehicleAudio::onEnable() {
    seeded_ = false;
    nitro* n = nitro::instance.get();
    wasBoosting_ = n && n->ispressing;
}

void VehicleAudio::onDisable() { stopVoices(); }

void VehicleAudio::onAppPause(bool paused) {
    inBackground_ = paused;
    if (paused) stopVoices();
}

void VehicleAudio::stopVoices() {
    if (AudioOut* audio = services().audio) {
        if (engineVoice_) audio->stopLoop(engineVoice_);
        if (screechVoice_) audio->stopLoop(screechVoice_);
    }
    engineVoice_ = screechVoice_ = 0;
}

void VehicleAudio::onFrame() {
    AudioOut* audio = services().audio;
    VehicleController* car = controller();
    if (!audio || !car) return;
    const GameClock& clock = *services().clock;
    SceneObject* shown = body.get();
    if (clock.timeScale() <= 0 || audio->paused() || inBackground_ || (shown && !shown->activeInHierarchy())) {
        stopVoices();
        return;
    }
    const float dt = clock.deltaTime();
    crashQuietFor_ -= dt;
    const float near = distanceGain();
    const VehicleFeel feel = car->feel();

    // Engine.
    if (car->engineRunning()) {
        const float throttle = car->fuelInput() > 0 ? clamp01(feel.drive) : 0.0f;
        const float targetPitch = enginePitchFor(car->speed(), car->maxSpeed(), throttle);
        const float ratio = car->maxSpeed() > 0 ? clamp01(car->speed() / car->maxSpeed()) : 0.0f;
        const float targetVolume = idleVolume + (fullVolume - idleVolume) * (0.6f * throttle + 0.4f * ratio);
        if (!seeded_) {
            pitch_ = targetPitch;
            volume_ = targetVolume;
            seeded_ = true;
        }
        const float k = std::min(1.0f, kFollowRate * dt);
        pitch_ += (targetPitch - pitch_) * k;
        volume_ += (targetVolume - volume_) * k;
        if (!engineVoice_) engineVoice_ = audio->startLoop(engineClip);
        if (engineVoice_) audio->setLoop(engineVoice_, clamp01(volume_) * near, pitch_);
    } else if (engineVoice_) {
        audio->stopLoop(engineVoice_);
        engineVoice_ = 0;
        seeded_ = false;
    }

    // Tyres: started above slipStart, kept until the slide drops below slipStop.
    const float slip = feel.tyreSlip;
    if (slip >= slipStart || (screechVoice_ && slip >= slipStop)) {
        if (!screechVoice_) screechVoice_ = audio->startLoop(screechClip);
        const float hard = clamp01((slip - slipStop) / std::max(0.01f, slipFull - slipStop));
        if (screechVoice_) audio->setLoop(screechVoice_, (0.35f + 0.65f * hard) * near, 0.9f + 0.2f * hard);
    } else if (screechVoice_) {
        audio->stopLoop(screechVoice_);
        screechVoice_ = 0;
    }

    // Hits: louder with the impulse, from the faintest that counts to the loudest.
    const float impulse = feel.contactImpulse;
    if (impulse >= crashMinImpulse && !sharedWithPlayer()) {
        const float span = std::max(1.0f, crashFullImpulse - crashMinImpulse);
        Crash(0.25f + 0.75f * clamp01((impulse - crashMinImpulse) / span));
    }

    // The whoosh as a boost fires; only the player's vehicle boosts.
    nitro* n = nitro::instance.get();
    const bool boosting = n && n->ispressing;
    if (boosting && !wasBoosting_ && playerVehicle() == &gameObject()) audio->playOneShot(boostClip, 1.0f);
    wasBoosting_ = boosting;
}

void VehicleAudio::declare(ClassDecl<VehicleAudio>& d) {
    d.field("engineClip", &VehicleAudio::engineClip)
        .field("screechClip", &VehicleAudio::screechClip)
        .field("crashClip", &VehicleAudio::crashClip)
        .field("boostClip", &VehicleAudio::boostClip)
        .field("idlePitch", &VehicleAudio::idlePitch)
        .field("topPitch", &VehicleAudio::topPitch)
        .field("gears", &VehicleAudio::gears)
        .field("idleVolume", &VehicleAudio::idleVolume)
        .field("fullVolume", &VehicleAudio::fullVolume)
        .field("slipStart", &VehicleAudio::slipStart)
        .field("slipStop", &VehicleAudio::slipStop)
        .field("slipFull", &VehicleAudio::slipFull)
        .field("crashMinImpulse", &VehicleAudio::crashMinImpulse)
        .field("crashFullImpulse", &VehicleAudio::crashFullImpulse)
        .field("damageHitVolume", &VehicleAudio::damageHitVolume)
        .field("listener", &VehicleAudio::listener)
        .field("body", &VehicleAudio::body)
        .field("rolloffDistance", &VehicleAudio::rolloffDistance)
        .validate(&VehicleAudio::check);
}

void VehicleAudio::check(DataProblems& out) const {
    if (gears < 1) out.push_back({"gears", "at least one gear"});
    if (slipStop > slipStart) out.push_back({"slipStop", "a slip no higher than slipStart"});
    if (slipFull <= slipStop) out.push_back({"slipFull", "a slip above slipStop"});
    if (crashFullImpulse <= crashMinImpulse) out.push_back({"crashFullImpulse", "an impulse above crashMinImpulse"});
}

THROTTLE_COMPONENT(VehicleAudio)
