// The physics world on Bullet: the runtime steps it at the fixed step.
//
// Each object with colliders or a RigidBody gets one body: its solid
// colliders form the shape, a RigidBody makes it dynamic or kinematic, none
// leaves it static. Its trigger colliders form a separate ghost volume that
// follows the object and is tested against the solid bodies after each step.
//
// A step, in this order: bodies whose components changed are rebuilt;
// bodies whose objects were moved by code follow (static and kinematic) or
// are teleported (dynamic, velocity kept); drag is applied; the step
// listeners (vehicles) set their forces; Bullet takes exactly one step of
// `dt`; dynamic bodies write their pose to their objects; trigger volumes
// collect enter, stay and exit contacts, handed out by takeContacts in body
// creation order. Same screen, same inputs: the same trajectory, bit for bit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/physics_host.h"

class btActionInterface;
class btCollisionObject;
struct btDbvtAabbMm;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace physics_impl {

class Body;
class BulletWorld;

// Code that runs every step just before Bullet integrates (vehicle forces).
class StepListener {
public:
    virtual ~StepListener() = default;
    virtual void beforeStep(float dt) = 0;
    // Bullet has stepped, the objects have their poses and the trigger volumes were tested.
    virtual void afterStep(float dt) { (void)dt; }
    // The world is being destroyed: forget every Bullet object it made.
    virtual void worldGone() {}
};

// A collider's or body's place in the installed Bullet world: it joins when
// its component is enabled and leaves when disabled or destroyed.
class WorldMember {
public:
    void join(Component& c);
    void leave(Component& c);
    // The component changed in a way that needs its object's body rebuilt.
    void changed(Component& c);
    // The world went away first.
    void forget() { world_ = nullptr; }
    BulletWorld* world() const { return world_; }

private:
    BulletWorld* world_ = nullptr;
};

class BulletWorld final : public PhysicsHost {
public:
    BulletWorld();
    ~BulletWorld() override;
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    void step(float dt) override;
    void takeContacts(std::vector<TriggerContact>& out) override;

    // The installed world as a Bullet world, or null (no physics, or another kind).
    static BulletWorld* current();

    // Components join and leave the body of their object; the body is rebuilt lazily.
    void attach(Component& c);
    void detach(Component& c);
    // The component changed in a way that needs the body rebuilt.
    void changed(Component& c);

    // The Bullet body of an object, built now if pending; null when it has none.
    // `generation` (optional) changes whenever that body is rebuilt.
    btRigidBody* rigidBodyOf(const SceneObject& o, std::uint64_t* generation = nullptr);
    // The object a Bullet body belongs to, or null.
    SceneObject* objectOf(const btCollisionObject* body) const;
    // Moves a body and its object at once, stopping it (transport, respawn).
    void teleport(SceneObject& o, Vector3 position, Quaternion rotation, bool stop);

    void addListener(StepListener* l);
    void removeListener(StepListener* l);

    btDiscreteDynamicsWorld& dynamics();
    void setGravity(Vector3 g);
    Vector3 gravity() const { return gravity_; }
    // Steps taken since the world was made.
    std::uint64_t stepCount() const { return steps_; }
    std::size_t bodyCount() const;
    // The trigger volumes (not in the dynamics world: tested against it each step), in creation order.
    std::vector<const btCollisionObject*> triggerVolumes();

    struct Proxy;
    // An object inside a trigger volume, by its body's creation number.
    struct Inside {
        std::uint64_t serial;
        Ref<SceneObject> object;
    };

private:
    Proxy* proxyFor(const SceneObject& o) const;
    void rebuild(Proxy& p);
    void removeFromWorld(Proxy& p);
    void flush();
    void followCode(Proxy& p);
    void writeBack(Proxy& p);
    void queryTrigger(Proxy& p);
    // Whether the broadphase volume of a dynamic or kinematic body overlaps these bounds.
    bool nearSomethingMoving(const btDbvtAabbMm& bounds) const;
    void gatherUnstillBounds();
    void dropProxy(Proxy& p);
    void refreshLists();
    // Takes every runtime's move list and hands each moved object's proxy to `each`.
    void takeMoves(const std::function<void(Proxy&)>& each);

    struct Bullet;
    std::unique_ptr<Bullet> bt_;
    Vector3 gravity_{0, -9.81f, 0};
    std::uint64_t nextSerial_ = 1, steps_ = 0;
    // In creation order: that order is the order of everything per step.
    std::vector<std::unique_ptr<Proxy>> proxies_;
    std::unordered_map<const SceneObject*, Proxy*> byObject_;
    std::vector<Proxy*> dirty_;
    // Bodies, dynamic bodies and trigger volumes, in creation order; rebuilt when bodies change.
    std::vector<Proxy*> bodies_, moving_, triggers_;
    // Bodies with a RigidBody (dynamic or kinematic): the only ones a still volume can meet.
    std::vector<Proxy*> unstill_;
    // Their broadphase volumes after this step, side by side for the still volumes to test
    // (false when one is not in the broadphase, which counts as near everything).
    std::vector<btDbvtAabbMm> unstillBounds_;
    bool unstillBoundsKnown_ = false;
    bool listsDirty_ = true;
    std::uint64_t listsEpoch_ = 1;  // bumped whenever the lists are rebuilt
    // The runtimes that keep the objects of the proxies (one in the game), whose move lists each step takes.
    std::vector<PhysicsObjects*> owners_;
    std::vector<SceneObject*> movedScratch_;
    // Moved by code during a step and not overruled by its simulated pose: followed at the next.
    std::vector<Proxy*> carried_;
    std::vector<StepListener*> listeners_, listenerScratch_;
    std::vector<TriggerContact> contacts_;
    // Reused by each trigger query.
    std::vector<const btCollisionObject*> touchScratch_;
    std::vector<const Proxy*> nowScratch_;
    std::vector<Inside> insideScratch_;
};

}  // namespace physics_impl
