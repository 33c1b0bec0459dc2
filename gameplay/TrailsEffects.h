// The boost effect objects of the player's vehicle, and obstacle hits: a
// contact with an object tagged "TrafficLight" costs health, at most once
// every 3 s (and, with the default cool-down, never in the first 3 s).
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"

class SceneObject;

class TrailsEffects : public Component {
public:
    // The component of the current screen, set when the screen starts.
    static Ref<TrailsEffects> instance;

    Ref<SceneObject> NOS;     // boost flame
    Ref<SceneObject> TRAILS;  // boost trail
    Ref<SceneObject> Car;     // the vehicle body, hidden by the chase finish
    float Timer = 3;          // seconds left of the damage cool-down; keeps falling below 0

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(SceneObject& other) override;
    // One hit on the player's health, and the cool-down restarts.
    void DamageReceive();

    static void declare(ClassDecl<TrailsEffects>& d);
};
