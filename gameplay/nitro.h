// The player's nitro boost and health gauge.
//
// The boost reserve refills while idle and drains while boosting; a boost,
// once started, runs until the reserve is empty (100 at 30 a second: about
// 3.3 s) and the reserve then refills (10 a second). The stored "nitro"
// charges only drive the charge display and the charge button: they never
// gate a boost. Obstacle hits lower the health gauge in mode 1 only.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/physics_host.h"
#include "platform/ui_widgets.h"
#include "platform/vehicle_controller.h"

class SceneObject;
class TrailsEffects;

class nitro : public Component {
public:
    // The component of the current screen, set when the screen starts.
    static Ref<nitro> instance;

    Ref<RigidBody> car_rb;  // the player's vehicle, found 0.5 s after the start
    float maxNitrous = 100;
    float nitrousRegenRate = 10;        // per second, while not boosting
    float nitrousConsumptionRate = 30;  // per second, while boosting
    bool ispressing = false;            // a boost is running
    float maxSpeed = 150;               // the boost push never takes the vehicle above this
    Ref<SceneObject> maincam;           // carries the post-processing effect of the boost
    Ref<Button> nos;
    Ref<SceneObject> adbtn;  // buys two charges with a video; shown when none is left
    Ref<SceneObject> windeffect;
    Ref<VehicleCamera> cam;
    Ref<Text> nosvalue;
    Ref<Image> DamageFill;  // the player's health, full at 1
    Ref<SceneObject> MoneyText;

    void onStart() override;
    void onFrame() override;

    void Player();
    // The boost button: starts a boost when the reserve is not empty.
    void preesbtn();
    void ApplyNitrousEffect();
    void Nos();
    void NosAD();
    // One hit on the player's health (mode 1 only).
    void Damage();
    void Repair();
    void Repairnig();
    void RepairnigOnCash();
    void Off();

    float reserve() const { return currentNitrous; }

    static void declare(ClassDecl<nitro>& d);

private:
    void showBoostEffects(bool on);
    float currentNitrous = 0;
    Ref<TrailsEffects> trails_;
};
