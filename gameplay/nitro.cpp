/*
 * Runs a boost as a two-state loop in onFrame: while ispressing is set the reserve drains and the
 * vehicle is pushed forward, otherwise the reserve refills. preesbtn starts the boost, and an
 * empty reserve ends it. Health is separate: Damage lowers the gauge and stops the engine once it
 * is empty, and Repairnig undoes that after a rewarded video or a payment in coins. The charges
 * live in the preferences store rather than in the component, so they outlast it.
 */
#include "gameplay/nitro.h"

#include <algorithm>

#include "ads/Handler.h"
#include "core/Keys.h"
#include "core/SaveData.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelPlay.h"
#include "gameplay/TrailsEffects.h"
#include "platform/game_clock.h"
#include "platform/post_effect.h"
#include "platform/prefs_store.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"
#include "platform/services.h"

Ref<nitro> nitro::instance;

THROTTLE_ON_RESET(nitro) { nitro::instance.reset(); }

namespace {
constexpr int kRepairPrice = 500;
constexpr float kHit = 0.1f;
// Below the full reserve the boost button greys out: a boost cannot be stopped or restarted.
constexpr float kBoostStartedBelow = 99.99f;
// Equal limits pin the view at 76 while boosting; otherwise the camera has the range 45 to 48.
constexpr float kBoostFov = 76, kNormalFovMin = 45, kNormalFovMax = 48;

int charges() { return services().prefs->getInt(Keys::nitro, 0); }
}  // namespace

void nitro::onStart() {
    // Only a missing key is given the first charge, so a player who has used up all charges does
    // not get one again here.
    if (!services().prefs->hasKey(Keys::nitro)) services().prefs->setInt(Keys::nitro, 1);
    instance = this;
    currentNitrous = maxNitrous;
    invoke("Player", 0.5f);
}

void nitro::Player() {
    if (car_rb) return;
    if (SceneObject* vehicle = playerVehicle()) car_rb = vehicle->getComponent<RigidBody>();
}

void nitro::onFrame() {
    const float dt = services().clock->deltaTime();
    if (Text* count = nosvalue.get()) count->text = std::to_string(charges());

    if (!ispressing && currentNitrous < maxNitrous) {
        currentNitrous = std::clamp(currentNitrous + nitrousRegenRate * dt, 0.0f, maxNitrous);
    } else if (ispressing && currentNitrous > 0) {
        ApplyNitrousEffect();
        currentNitrous = std::clamp(currentNitrous - nitrousConsumptionRate * dt, 0.0f, maxNitrous);
    }
    // The clamp above lands exactly on 0, so the boost ends in the same frame the reserve runs
    // out, and refilling starts in the next.
    if (currentNitrous <= 0) {
        ispressing = false;
        if (Button* b = nos.get()) b->interactable = true;
    }
    // At the default rate a 0.02 s frame takes 0.6 from a full reserve, leaving 99.4, so the
    // button is disabled in the boost's first frame.
    if (ispressing) {
        if (currentNitrous < kBoostStartedBelow)
            if (Button* b = nos.get()) b->interactable = false;
        showBoostEffects(true);
    } else {
        showBoostEffects(false);
    }
    setShown(adbtn, charges() <= 0);
}

// Runs every frame in both states, so a field-of-view range set on cam elsewhere lasts only until
// the next call.
void nitro::showBoostEffects(bool on) {
    setShown(windeffect, on);
    if (SceneObject* camera = maincam.get())
        if (auto* effect = camera->getComponent<PostProcessEffect>()) effect->setEnabled(on);
    if (!trails_) trails_ = services().scene->findObjectOfType<TrailsEffects>();
    if (TrailsEffects* t = trails_.get()) {
        setShown(t->TRAILS, on);
        setShown(t->NOS, on);
    }
    if (VehicleCamera* c = cam.get()) {
        if (on)
            c->setFovRange(kBoostFov, kBoostFov);
        else
            c->setFovRange(kNormalFovMin, kNormalFovMax);
    }
}

void nitro::preesbtn() {
    if (currentNitrous <= 0) return;
    ispressing = true;
    if (charges() >= 1) services().prefs->setInt(Keys::nitro, charges() - 1);
}

void nitro::ApplyNitrousEffect() {
    RigidBody* body = car_rb.get();
    if (!body) return;
    Vector3 v = body->velocity() + body->gameObject().forward();
    // Shortens the vector without turning it, so a vehicle already faster than maxSpeed is slowed
    // to it.
    if (v.length() > maxSpeed) v = v.normalized() * maxSpeed;
    body->setVelocity(v);
}

void nitro::Nos() {
    // Nothing is granted here: the charges are added when NosAD is called back.
    if (Handler* h = Handler::find()) h->ShowRewardedAdsBoth(RewardUserDelegate(this, &nitro::NosAD));
}

void nitro::NosAD() { services().prefs->setInt(Keys::nitro, charges() + 2); }

void nitro::Damage() {
    logInfo("Dam");
    Image* health = DamageFill.get();
    if (!health) return;
    if (health->fillAmount > 0 && currentMode() == 1) {
        logInfo("Damaging");
        health->setFillAmount(health->fillAmount - kHit);
    }
    // Checked after the hit, so the one that empties the gauge also stops the engine. The mode is
    // not tested here, so a further call with an empty gauge does this again in any mode.
    if (health->fillAmount <= 0) {
        if (GameController* gc = GameController::instance.get()) setShown(gc->RepairPanel, true);
        if (VehicleController* v = playerVehicleController()) v->killEngine();
    }
}

void nitro::Repair() {
    if (Handler* h = Handler::find()) h->ShowRewardedAdsBoth(RewardUserDelegate(this, &nitro::Repairnig));
}

void nitro::Repairnig() {
    if (Image* health = DamageFill.get()) health->setFillAmount(1);
    if (VehicleController* v = playerVehicleController()) v->startEngine();
    if (GameController* gc = GameController::instance.get()) setShown(gc->RepairPanel, false);
}

void nitro::RepairnigOnCash() {
    SaveData& save = *SaveData::instance;
    // Exactly 500 coins is enough and leaves 0.
    if (save.Coins() >= kRepairPrice) {
        save.setCoins(save.Coins() - kRepairPrice);
        Repairnig();
    } else if (MoneyText.get() && !isShown(MoneyText)) {
        // Off is queued only when the text was hidden, so repeated presses do not stack timers.
        setShown(MoneyText, true);
        invoke("Off", 1);
    }
}

void nitro::Off() { setShown(MoneyText, false); }

void nitro::declare(ClassDecl<nitro>& d) {
    d.field("car_rb", &nitro::car_rb)
        .field("maxNitrous", &nitro::maxNitrous)
        .field("nitrousRegenRate", &nitro::nitrousRegenRate)
        .field("nitrousConsumptionRate", &nitro::nitrousConsumptionRate)
        .field("currentNitrous", &nitro::currentNitrous)
        .field("ispressing", &nitro::ispressing)
        .field("maxSpeed", &nitro::maxSpeed)
        .field("maincam", &nitro::maincam)
        .field("nos", &nitro::nos)
        .field("adbtn", &nitro::adbtn)
        .field("windeffect", &nitro::windeffect)
        .field("cam", &nitro::cam)
        .field("nosvalue", &nitro::nosvalue)
        .field("DamageFill", &nitro::DamageFill)
        .field("MoneyText", &nitro::MoneyText)
        .method("Player", &nitro::Player)
        .method("preesbtn", &nitro::preesbtn)
        .method("ApplyNitrousEffect", &nitro::ApplyNitrousEffect)
        .method("Nos", &nitro::Nos)
        .method("NosAD", &nitro::NosAD)
        .method("Damage", &nitro::Damage)
        .method("Repair", &nitro::Repair)
        .method("Repairnig", &nitro::Repairnig)
        .method("RepairnigOnCash", &nitro::RepairnigOnCash)
        .method("Off", &nitro::Off);
}

THROTTLE_COMPONENT(nitro)
