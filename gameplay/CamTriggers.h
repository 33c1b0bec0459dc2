// A camera switch volume: the first object of any tag that enters it swaps
// the vehicle's follow camera for a fixed one, once per screen load.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"

class SceneObject;

class CamTriggers : public Component {
public:
    // The last one started in the current screen.
    static Ref<CamTriggers> instance;

    Ref<SceneObject> CamStatic;   // the fixed camera
    Ref<SceneObject> VehicleCam;  // the vehicle's follow camera

    void onStart() override;
    void onTriggerEnter(SceneObject& other) override;

    static void declare(ClassDecl<CamTriggers>& d);

private:
    bool OneTime = false;
};
