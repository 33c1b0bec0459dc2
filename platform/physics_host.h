// Physics bodies as the rules see them, and the physics world as the runtime drives it.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/math.h"

class SceneObject;

class RigidBody : public Component {
public:
    virtual Vector3 velocity() const = 0;
    virtual void setVelocity(Vector3 v) = 0;
    virtual Vector3 angularVelocity() const = 0;
    virtual void setAngularVelocity(Vector3 v) = 0;
    virtual float drag() const = 0;
    virtual void setDrag(float d) = 0;
    virtual float angularDrag() const = 0;
    virtual void setAngularDrag(float d) = 0;
    virtual float mass() const = 0;
    virtual bool isKinematic() const = 0;
};

struct TriggerContact {
    enum class Phase { Enter, Stay, Exit };
    Ref<SceneObject> trigger;  // the object whose volume is a trigger
    Ref<SceneObject> other;    // the object inside it
    Phase phase = Phase::Enter;
};

// The world the runtime steps at the fixed step. Contacts are collected
// during the step and handed out after it, in a deterministic order.
class PhysicsHost {
public:
    virtual ~PhysicsHost() = default;
    virtual void step(float dt) = 0;
    virtual void takeContacts(std::vector<TriggerContact>& out) = 0;
};
