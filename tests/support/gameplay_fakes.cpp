/*
 * Gives the test vehicle its movement and fuel burn, and hands trigger contacts to the runtime:
 * entered ones once, staying ones at every takeContacts() until leave().
 */
#include "tests/support/gameplay_fakes.h"

#include <algorithm>

#include "core/Keys.h"
#include "platform/game_clock.h"
#include "platform/prefs_store.h"
#include "platform/services.h"

void FakeVehicle::transport(Vector3 position, Quaternion rotation) {
    if (auto* body = getComponent<RigidBody>()) {
        body->setVelocity({});
        body->setAngularVelocity({});
    }
    speed_ = 0;
    gameObject().setPosition(position);
    gameObject().setRotation(rotation);
    ++transports;
}

void FakeVehicle::onPhysicsStep() {
    if (!engine_ || burnPerSecond <= 0 || fuel_ <= 0) return;
    // With 0.5 left, a burn of 50 per second over a 0.02 s step would give -0.5; the clamp stores
    // 0, and later steps return early above.
    fuel_ = std::max(0.0f, fuel_ - burnPerSecond * services().clock->deltaTime());
    services().prefs->setFloat(Keys::FuelRes, fuel_);
}

void FakePhysics::enter(SceneObject& trigger, SceneObject& other) {
    once_.push_back({Ref<SceneObject>(&trigger), Ref<SceneObject>(&other), TriggerContact::Phase::Enter});
}

void FakePhysics::stay(SceneObject& trigger, SceneObject& other) {
    staying_.push_back({Ref<SceneObject>(&trigger), Ref<SceneObject>(&other), TriggerContact::Phase::Stay});
}

void FakePhysics::leave() { staying_.clear(); }

void FakePhysics::takeContacts(std::vector<TriggerContact>& out) {
    out.insert(out.end(), once_.begin(), once_.end());
    // Cleared so that an enter is delivered once; staying_ is copied below but kept for the next
    // step.
    once_.clear();
    out.insert(out.end(), staying_.begin(), staying_.end());
}

THROTTLE_COMPONENT(FakeVehicle)
THROTTLE_COMPONENT(FakeBody)
THROTTLE_COMPONENT(FakeCamera)
THROTTLE_COMPONENT(FakeAnimator)
