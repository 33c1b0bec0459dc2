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

// The runtime's side of the objects physics simulates. Physics reads their
// poses through SceneObject; which of them code moved it learns from the
// move list, handed over once a step, rather than by asking every object;
// the poses it writes back are not code moves.
class PhysicsObjects {
public:
    virtual ~PhysicsObjects() = default;
    // Physics reads this object's pose from now on: each code move of it or of
    // a parent, wherever it is later put, puts it on the move list. False: not
    // an object of this runtime (physics then writes its poses as code would).
    virtual bool watch(SceneObject& o) = 0;
    // Hands over the watched objects code moved since the last call, each once,
    // in the order of their first move, and empties the list. An object
    // destroyed since its move is not on it.
    virtual void takeMoves(std::vector<SceneObject*>& out) = 0;
    // Sets the pose physics simulated without putting the object on the move
    // list. Only for objects this runtime's watch accepted.
    virtual void setPoseFromPhysics(SceneObject& o, Vector3 position, Quaternion rotation) = 0;
};

// The world the runtime steps at the fixed step. Contacts are collected
// during the step and handed out after it, in a deterministic order.
class PhysicsHost {
public:
    virtual ~PhysicsHost() = default;
    virtual void step(float dt) = 0;
    virtual void takeContacts(std::vector<TriggerContact>& out) = 0;
};
