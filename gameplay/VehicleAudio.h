// The sound of a driven vehicle: an engine loop whose pitch climbs through
// the gears with speed (an idle note when stopped, a dip at each change up)
// and whose volume follows the throttle, a tyre screech while it slides, a
// crash scaled by each hit, and, on the player's vehicle, the nitro whoosh
// when a boost fires. Its loops play only while the vehicle is shown, its
// engine runs and game time runs: pausing (time scale 0, the app's sound
// paused, the app in the background) stops them, and they start again when
// play goes on. A hit between a car and the player's, close beside it, is
// sounded by the player's car alone.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/lifetime.h"

class SceneObject;
class VehicleController;

class VehicleAudio : public Component {
public:
    std::string engineClip = "engine";
    std::string screechClip = "screech";
    std::string crashClip = "crash";
    std::string boostClip = "boost";
    float idlePitch = 0.7f;          // the engine stopped
    float topPitch = 2.0f;           // flat out at top speed
    int gears = 5;                   // the speed range is split evenly between them
    float idleVolume = 0.35f;        // the engine idling
    float fullVolume = 0.9f;         // full throttle at high revs
    float slipStart = 3.0f;          // m/s of sideways tyre speed at which the screech starts
    float slipStop = 1.5f;           // and below which it stops
    float slipFull = 9.0f;           // at which it is loudest
    float crashMinImpulse = 1500;    // N s: softer contacts make no sound
    float crashFullImpulse = 15000;  // N s: the loudest crash
    float damageHitVolume = 0.8f;    // the crash of an obstacle that costs health
    // Loops and one-shots fade with the distance from this object (the camera
    // for the enemy); none: full volume.
    Ref<SceneObject> listener;
    // The car's visible body: while it is hidden (the chase finish hands the
    // picture to the helicopter) the car makes no sound. None: always shown.
    Ref<SceneObject> body;
    float rolloffDistance = 15;  // metres at which the volume has halved

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    // In the background the loops stop: no frame may come to quieten them.
    void onAppPause(bool paused) override;

    // The crash one-shot at `volume` (0..1) unless one played a moment ago.
    void Crash(float volume);
    // The engine pitch the vehicle's speed, top speed and throttle ask for.
    float enginePitchFor(float speed, float maxSpeed, float throttle) const;
    float enginePitch() const { return pitch_; }
    float engineVolume() const { return volume_; }

    // The component on the player's vehicle (GameController.players[k]), or null.
    static VehicleAudio* ofPlayerVehicle();

    static void declare(ClassDecl<VehicleAudio>& d);

private:
    void check(DataProblems& out) const;
    void stopVoices();
    float distanceGain() const;
    // A hit of another car close beside the player's, which the player's car sounds.
    bool sharedWithPlayer() const;
    VehicleController* controller() const;

    int engineVoice_ = 0, screechVoice_ = 0;
    float pitch_ = 0, volume_ = 0;
    float crashQuietFor_ = 0;  // seconds of game time before the next crash may sound
    bool wasBoosting_ = false;
    bool inBackground_ = false;
    bool seeded_ = false;  // pitch and volume start at their first target, not from 0
};
