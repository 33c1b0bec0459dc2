#include "physics/bullet_world.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "physics/bullet_math.h"
#include "physics/colliders.h"
#include "physics/rigid_body.h"
#include "platform/debug_log.h"
#include "platform/scene_object.h"
#include "platform/services.h"

namespace physics_impl {

struct BulletWorld::Bullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

// Each step visits every proxy from a cold cache: what it reads sits at the
// start, on cache lines of its own, all a still volume's question on the first.
struct alignas(64) BulletWorld::Proxy {
    // The trigger volume between steps: the body it rides on, as found when
    // its code moves and the body lists were last seen; who is inside; where it stands.
    std::unique_ptr<btGhostObject> ghost;
    // The runtime that keeps `object` and its move list; null: poses are written as code writes them.
    PhysicsObjects* owner = nullptr;
    std::uint64_t triggerSeenLists = 0;
    // Code moved the object since its volume last looked for what carries it.
    bool triggerMoved = true;
    const Proxy* carrier = nullptr;
    std::vector<Inside> inside;
    btDbvtVolume bounds;  // the volume's bounds where it was last placed, as the contact test computes them
    std::unique_ptr<btRigidBody> body;
    std::uint64_t writtenStep = 0;  // the step whose simulated pose was last written back
    Vector3 com;
    bool dynamic = false;
    Ref<Body> rb;
    Ref<SceneObject> object;

    // The shapes the body and the volume are built on: ~Proxy lets those two go first.
    std::vector<BuiltShape> parts;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> fallback;
    std::vector<BuiltShape> triggerParts;
    std::unique_ptr<btCompoundShape> triggerShape;

    const SceneObject* key = nullptr;
    std::uint64_t serial = 0;
    std::uint64_t generation = 0;
    std::vector<Ref<Component>> members;
    bool dirty = false;

    ~Proxy() {
        body.reset();
        ghost.reset();
    }
};

namespace {

Vector3 worldScale(const SceneObject& o) {
    Vector3 s{1, 1, 1};
    for (const SceneObject* p = &o; p; p = p->parent()) {
        Vector3 l = p->localScale();
        s = {s.x * std::abs(l.x), s.y * std::abs(l.y), s.z * std::abs(l.z)};
    }
    return s;
}

Vector3 scaled(Vector3 v, Vector3 s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }

// The body's frame sits at the centre of mass; the object's frame at its origin.
btTransform bodyTransform(const SceneObject& o, Vector3 com) {
    Quaternion q = o.rotation();
    return toBt(o.position() + q * com, q);
}

void setObjectPose(PhysicsObjects* owner, SceneObject& o, Vector3 p, Quaternion q) {
    if (owner)
        owner->setPoseFromPhysics(o, p, q);
    else
        o.setPositionAndRotation(p, q);
}

// A static body: no RigidBody at all (a kinematic one carries Bullet's static flag too).
bool still(const btCollisionObject& o) { return o.isStaticObject() && !o.isKinematicObject(); }

// Collects the bodies a trigger volume touches. A volume flagged static
// skips static bodies before the narrow phase: they never trigger it.
struct TouchCollector : btCollisionWorld::ContactResultCallback {
    TouchCollector(const btCollisionObject* volume, std::vector<const btCollisionObject*>& into)
        : self(volume), hits(into) {}
    const btCollisionObject* self;
    std::vector<const btCollisionObject*>& hits;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (still(*self) && still(*static_cast<const btCollisionObject*>(proxy->m_clientObject))) return false;
        return ContactResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        const btCollisionObject* other =
            a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
        hits.push_back(other);
        return 0;
    }
};

}  // namespace

void WorldMember::join(Component& c) {
    world_ = BulletWorld::current();
    if (world_) world_->attach(c);
}

void WorldMember::leave(Component& c) {
    if (world_) world_->detach(c);
    world_ = nullptr;
}

void WorldMember::changed(Component& c) {
    if (world_) world_->changed(c);
}

BulletWorld::BulletWorld() : bt_(std::make_unique<Bullet>()) {
    bt_->world.setGravity(toBt(gravity_));
    // Static props are many and still: their bounds are refreshed only when code moves them.
    bt_->world.setForceUpdateAllAabbs(false);
}

BulletWorld::~BulletWorld() {
    for (auto& p : proxies_) {
        for (auto& m : p->members) {
            if (auto* c = dynamic_cast<Collider*>(m.get())) c->membership().forget();
            if (auto* b = dynamic_cast<Body*>(m.get())) b->membership().forget();
        }
        removeFromWorld(*p);
    }
    for (StepListener* l : std::vector<StepListener*>(listeners_)) l->worldGone();
    proxies_.clear();
    bt_.reset();
}

BulletWorld* BulletWorld::current() { return dynamic_cast<BulletWorld*>(services().physics); }

btDiscreteDynamicsWorld& BulletWorld::dynamics() { return bt_->world; }

void BulletWorld::setGravity(Vector3 g) {
    gravity_ = g;
    bt_->world.setGravity(toBt(g));
    for (auto& p : proxies_)
        if (p->body && p->dynamic && p->rb && p->rb->useGravity()) p->body->setGravity(toBt(g));
}

std::size_t BulletWorld::bodyCount() const {
    std::size_t n = 0;
    for (auto& p : proxies_) n += p->body ? 1 : 0;
    return n;
}

// ------------------------------------------------------------------ membership

BulletWorld::Proxy* BulletWorld::proxyFor(const SceneObject& o) const {
    auto it = byObject_.find(&o);
    return it == byObject_.end() ? nullptr : it->second;
}

void BulletWorld::attach(Component& c) {
    if (!c.hasObject()) return;
    SceneObject& o = c.gameObject();
    Proxy* p = proxyFor(o);
    if (!p) {
        auto owned = std::make_unique<Proxy>();
        p = owned.get();
        p->object = Ref<SceneObject>(&o);
        p->key = &o;
        // The runtime whose services are current owns what joins now.
        if (PhysicsObjects* objects = services().physicsObjects; objects && objects->watch(o)) p->owner = objects;
        p->serial = nextSerial_++;
        proxies_.push_back(std::move(owned));
        byObject_[&o] = p;
    }
    for (auto& m : p->members)
        if (m.get() == &c) return changed(c);
    p->members.emplace_back(&c);
    changed(c);
}

void BulletWorld::changed(Component& c) {
    if (!c.hasObject()) return;
    Proxy* p = proxyFor(c.gameObject());
    if (!p || p->dirty) return;
    p->dirty = true;
    dirty_.push_back(p);
}

void BulletWorld::detach(Component& c) {
    if (!c.hasObject()) return;
    Proxy* p = proxyFor(c.gameObject());
    if (!p) return;
    std::erase_if(p->members, [&](const Ref<Component>& m) { return !m || m.get() == &c; });
    if (!p->members.empty()) return changed(c);
    dropProxy(*p);
}

void BulletWorld::dropProxy(Proxy& p) {
    removeFromWorld(p);
    listsDirty_ = true;
    std::erase(dirty_, &p);
    std::erase(carried_, &p);
    byObject_.erase(p.key);
    std::erase_if(proxies_, [&](const std::unique_ptr<Proxy>& x) { return x.get() == &p; });
}

// ------------------------------------------------------------------ building

void BulletWorld::removeFromWorld(Proxy& p) {
    if (p.body) {
        if (p.rb && p.dynamic) {
            // Keep the motion across a rebuild (a collider added at run time).
            p.rb->pendingVelocity_ = fromBt(p.body->getLinearVelocity());
            p.rb->pendingAngular_ = fromBt(p.body->getAngularVelocity());
        }
        bt_->world.removeRigidBody(p.body.get());
        // The last body gone (a screen left): the broadphase numbers its
        // proxies and orders its pairs from where it stands, so the next
        // screen starts from a fresh one and plays the same whatever came before.
        if (bt_->world.getNumCollisionObjects() == 0) {
            bt_->broadphase.resetPool(&bt_->dispatcher);
            bt_->solver.reset();
        }
    }
    p.body.reset();
    p.compound.reset();
    p.fallback.reset();
    p.parts.clear();
    p.ghost.reset();
    p.triggerShape.reset();
    p.triggerParts.clear();
    p.dynamic = false;
    p.rb.reset();
}

void BulletWorld::rebuild(Proxy& p) {
    removeFromWorld(p);
    listsDirty_ = true;
    p.dirty = false;
    ++p.generation;
    SceneObject* o = p.object.get();
    if (!o) return;
    std::erase_if(p.members, [](const Ref<Component>& m) { return !m; });

    std::vector<const Collider*> solids, triggers;
    for (auto& m : p.members) {
        Component* c = m.get();
        if (auto* b = dynamic_cast<Body*>(c); b && !p.rb) p.rb = Ref<Body>(b);
        if (auto* col = dynamic_cast<Collider*>(c)) (col->isTrigger ? triggers : solids).push_back(col);
    }
    Body* rb = p.rb.get();
    p.dynamic = rb && !rb->isKinematic();
    p.com = rb ? rb->centerOfMass() : Vector3{};
    Vector3 scale = worldScale(*o);
    Vector3 com = scaled(p.com, scale);

    std::vector<std::pair<const Collider*, btCollisionShape*>> made;
    for (const Collider* c : solids) {
        if (p.dynamic && c->staticOnly()) {
            logError(o->path() + ": a " + std::string(ClassRegistry::instance().of(*c)->name) +
                     " only works on a static object; it is left out of the moving body");
            continue;
        }
        BuiltShape s = c->build(scale, p.dynamic);
        if (!s.shape) continue;
        made.emplace_back(c, s.shape.get());
        p.parts.push_back(std::move(s));
    }
    if (!rb && !made.empty())
        for (const SceneObject* a = o->parent(); a; a = a->parent())
            if (a->getComponent<RigidBody>()) {
                // Left as a still body, it would stay behind when the car drives off.
                logError(o->path() + ": a solid collider under the RigidBody of " + a->path() +
                         " does not move with it; put it on that object (trigger volumes may sit on children)");
                break;
            }
    if (made.empty() && !rb) {
        // Only trigger volumes on this object.
    } else {
        btCollisionShape* shape = nullptr;
        Vector3 offset = made.size() == 1 ? scaled(made[0].first->center, scale) - com : Vector3{};
        if (made.size() == 1 && offset == Vector3{}) {
            shape = made[0].second;
        } else if (made.empty()) {
            // A body without colliders still needs some inertia.
            p.fallback = std::make_unique<btSphereShape>(0.25f);
            shape = p.fallback.get();
        } else {
            p.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(made.size()));
            for (auto& [c, s] : made) {
                btTransform local;
                local.setIdentity();
                local.setOrigin(toBt(scaled(c->center, scale) - com));
                p.compound->addChildShape(local, s);
            }
            shape = p.compound.get();
        }
        float mass = p.dynamic ? std::max(rb->mass(), 0.001f) : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (p.dynamic) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_friction = made.empty() ? 0.5f : made[0].first->friction;
        info.m_restitution = made.empty() ? 0.0f : made[0].first->bounciness;
        info.m_startWorldTransform = bodyTransform(*o, com);
        p.body = std::make_unique<btRigidBody>(info);
        p.body->setUserPointer(&p);
        if (rb && rb->isKinematic()) {
            p.body->setCollisionFlags(p.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            p.body->setActivationState(DISABLE_DEACTIVATION);
        }
        if (p.dynamic && !rb->useGravity()) p.body->setFlags(p.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        bt_->world.addRigidBody(p.body.get());
        if (p.dynamic) {
            if (!rb->useGravity()) p.body->setGravity(btVector3(0, 0, 0));
            p.body->setLinearVelocity(toBt(rb->pendingVelocity_));
            p.body->setAngularVelocity(toBt(rb->pendingAngular_));
        }
        p.com = com;
    }

    if (!triggers.empty()) {
        p.triggerShape = std::make_unique<btCompoundShape>(false, static_cast<int>(triggers.size()));
        for (const Collider* c : triggers) {
            BuiltShape s = c->build(scale, false);
            if (!s.shape) continue;
            btTransform local;
            local.setIdentity();
            local.setOrigin(toBt(scaled(c->center, scale)));
            p.triggerShape->addChildShape(local, s.shape.get());
            p.triggerParts.push_back(std::move(s));
        }
        p.ghost = std::make_unique<btGhostObject>();
        p.ghost->setCollisionShape(p.triggerShape.get());
        p.ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        p.ghost->setUserPointer(&p);
        p.ghost->setWorldTransform(toBt(o->position(), o->rotation()));
    }
}

void BulletWorld::flush() {
    while (!dirty_.empty()) {
        std::vector<Proxy*> batch;
        batch.swap(dirty_);
        // Creation order, so that a rebuild sequence never depends on who asked first.
        std::sort(batch.begin(), batch.end(), [](Proxy* a, Proxy* b) { return a->serial < b->serial; });
        for (Proxy* p : batch)
            if (p->dirty) rebuild(*p);
    }
}

btRigidBody* BulletWorld::rigidBodyOf(const SceneObject& o, std::uint64_t* generation) {
    Proxy* p = proxyFor(o);
    if (!p) return nullptr;
    if (p->dirty) {
        std::erase(dirty_, p);
        rebuild(*p);
    }
    if (generation) *generation = p->generation;
    return p->body.get();
}

SceneObject* BulletWorld::objectOf(const btCollisionObject* body) const {
    if (!body || !body->getUserPointer()) return nullptr;
    return static_cast<const Proxy*>(body->getUserPointer())->object.get();
}

void BulletWorld::teleport(SceneObject& o, Vector3 position, Quaternion rotation, bool stop) {
    Proxy* p = proxyFor(o);
    setObjectPose(p ? p->owner : nullptr, o, position, rotation.normalized());
    if (!p) return;
    if (p->dirty) {
        std::erase(dirty_, p);
        rebuild(*p);
    }
    if (btRigidBody* b = p->body.get()) {
        btTransform t = bodyTransform(o, p->com);
        b->setWorldTransform(t);
        b->setInterpolationWorldTransform(t);
        if (stop) {
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
            b->setInterpolationLinearVelocity(btVector3(0, 0, 0));
            b->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            b->clearForces();
        }
        b->activate(true);
        bt_->world.updateSingleAabb(b);
    }
}

void BulletWorld::addListener(StepListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void BulletWorld::removeListener(StepListener* l) { std::erase(listeners_, l); }

// ------------------------------------------------------------------ stepping

void BulletWorld::followCode(Proxy& p) {
    p.triggerMoved = true;
    SceneObject* o = p.object.get();
    if (!o || !p.body) return;
    btRigidBody& b = *p.body;
    btTransform t = bodyTransform(*o, p.com);
    b.setWorldTransform(t);
    if (p.dynamic) {
        // Teleported by code: the motion it had goes on from the new pose.
        b.setInterpolationWorldTransform(t);
        b.activate(true);
    }
    // Kinematic bodies get their velocity from the move when Bullet saves their state.
    bt_->world.updateSingleAabb(&b);
}

void BulletWorld::writeBack(Proxy& p) {
    SceneObject* o = p.object.get();
    if (!o || !p.body || !p.dynamic || !p.body->isActive()) return;
    const btTransform& t = p.body->getWorldTransform();
    Quaternion q = fromBt(t.getRotation());
    Vector3 at = fromBt(t.getOrigin()) - q * p.com;
    setObjectPose(p.owner, *o, at, q);
    p.writtenStep = steps_;
}

void BulletWorld::queryTrigger(Proxy& p) {
    if (!p.ghost) return;
    // The body this volume rides on, if any: touching it is not an entry. It
    // changes only when bodies change or the volume is reparented (a code move).
    bool known = p.owner && p.triggerSeenLists == listsEpoch_ && !p.triggerMoved;
    // A still volume that holds nobody and that no moving body reaches has nothing to report.
    if (known && !p.carrier && p.inside.empty() && !nearSomethingMoving(p.bounds)) return;
    SceneObject* o = p.object.get();
    if (!o) return;
    if (!known) {
        p.carrier = nullptr;
        for (const SceneObject* a = o; a && !p.carrier; a = a->parent())
            if (const Proxy* q = proxyFor(*a); q && q->rb) p.carrier = q;
        p.triggerMoved = false;
        p.triggerSeenLists = listsEpoch_;
    }
    const Proxy* carrier = p.carrier;
    bool moves = carrier != nullptr;
    // A still volume stands where it stood until code moves it.
    if (moves || !known) {
        p.ghost->setWorldTransform(toBt(o->position(), o->rotation()));
        btVector3 lo, hi;
        p.ghost->getCollisionShape()->getAabb(p.ghost->getWorldTransform(), lo, hi);
        p.bounds = btDbvtVolume::FromMM(lo, hi);
    }
    // As in every game engine: two still things never trigger each other.
    p.ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                               (moves ? 0 : btCollisionObject::CF_STATIC_OBJECT));

    touchScratch_.clear();
    if (moves || nearSomethingMoving(p.bounds)) {
        TouchCollector hits(p.ghost.get(), touchScratch_);
        bt_->world.contactTest(p.ghost.get(), hits);
    }
    std::vector<const Proxy*>& now = nowScratch_;
    now.clear();
    for (const btCollisionObject* h : touchScratch_) {
        auto* q = static_cast<const Proxy*>(h->getUserPointer());
        if (!q || q == carrier || q == &p || !q->object) continue;
        if (!moves && !q->rb) continue;
        now.push_back(q);
    }
    if (now.empty() && p.inside.empty()) return;
    std::sort(now.begin(), now.end(), [](const Proxy* a, const Proxy* b) { return a->serial < b->serial; });
    now.erase(std::unique(now.begin(), now.end()), now.end());

    Ref<SceneObject> self(o);
    std::vector<Inside>& next = insideScratch_;
    next.clear();
    auto was = p.inside.begin();
    for (const Proxy* q : now) {
        while (was != p.inside.end() && was->serial < q->serial) {
            contacts_.push_back({self, was->object, TriggerContact::Phase::Exit});
            ++was;
        }
        bool stayed = was != p.inside.end() && was->serial == q->serial;
        if (stayed) ++was;
        if (!stayed) contacts_.push_back({self, q->object, TriggerContact::Phase::Enter});
        contacts_.push_back({self, q->object, TriggerContact::Phase::Stay});
        next.push_back({q->serial, q->object});
    }
    for (; was != p.inside.end(); ++was) contacts_.push_back({self, was->object, TriggerContact::Phase::Exit});
    p.inside.swap(next);
}

void BulletWorld::gatherUnstillBounds() {
    unstillBounds_.clear();
    unstillBoundsKnown_ = true;
    for (const Proxy* q : unstill_) {
        auto* handle = static_cast<const btDbvtProxy*>(q->body->getBroadphaseHandle());
        if (!handle || !handle->leaf) {
            unstillBoundsKnown_ = false;
            return;
        }
        unstillBounds_.push_back(handle->leaf->volume);
    }
}

bool BulletWorld::nearSomethingMoving(const btDbvtVolume& bounds) const {
    // The broadphase volumes the contact test would walk; only moving bodies can touch a still volume.
    if (!unstillBoundsKnown_) return true;
    for (const btDbvtVolume& v : unstillBounds_)
        if (Intersect(v, bounds)) return true;
    return false;
}

void BulletWorld::takeMoves(const std::function<void(Proxy&)>& each) {
    for (PhysicsObjects* owner : owners_) {
        owner->takeMoves(movedScratch_);
        for (SceneObject* o : movedScratch_)
            if (Proxy* p = proxyFor(*o); p && p->owner == owner) each(*p);
    }
}

void BulletWorld::refreshLists() {
    if (!listsDirty_) return;
    listsDirty_ = false;
    ++listsEpoch_;
    moving_.clear();
    triggers_.clear();
    bodies_.clear();
    unstill_.clear();
    // The runtimes whose move lists are taken: those of the objects there are now.
    owners_.clear();
    for (auto& p : proxies_) {
        if (p->owner && std::find(owners_.begin(), owners_.end(), p->owner) == owners_.end())
            owners_.push_back(p->owner);
        if (p->body) bodies_.push_back(p.get());
        if (p->body && p->rb) unstill_.push_back(p.get());
        if (p->body && p->dynamic) moving_.push_back(p.get());
        if (p->ghost) triggers_.push_back(p.get());
    }
}

void BulletWorld::step(float dt) {
    flush();
    refreshLists();
    // The bodies follow what code moved since the last step, and what it moved
    // during that step without a simulated pose to overrule it. Most steps the
    // lists are empty: no object needs a look.
    for (Proxy* p : carried_) followCode(*p);
    carried_.clear();
    takeMoves([this](Proxy& p) { followCode(p); });
    for (Proxy* p : moving_) {
        Body* rb = p->rb.get();
        if (!rb) continue;
        if (rb->drag() > 0) p->body->setLinearVelocity(p->body->getLinearVelocity() / (1.0f + rb->drag() * dt));
        if (rb->angularDrag() > 0)
            p->body->setAngularVelocity(p->body->getAngularVelocity() / (1.0f + rb->angularDrag() * dt));
    }
    // A listener may remove another (a car disabled by a car): walk a copy, skip the removed.
    listenerScratch_.assign(listeners_.begin(), listeners_.end());
    for (StepListener* l : listenerScratch_)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) l->beforeStep(dt);
    flush();
    refreshLists();
    // One step of exactly dt: no internal clock, no interpolation, no substeps.
    bt_->world.stepSimulation(dt, 0);
    ++steps_;
    for (Proxy* p : moving_) writeBack(*p);
    // Code moved these during the step (the listeners): a body whose simulated
    // pose was just written keeps it, the move is spent; the rest follow at
    // the next step. Their volumes look again for what carries them.
    takeMoves([this](Proxy& p) {
        p.triggerMoved = true;
        if (!(p.dynamic && p.writtenStep == steps_)) carried_.push_back(&p);
    });
    if (!triggers_.empty()) gatherUnstillBounds();
    for (Proxy* p : triggers_) queryTrigger(*p);
    listenerScratch_.assign(listeners_.begin(), listeners_.end());
    for (StepListener* l : listenerScratch_)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) l->afterStep(dt);
}

std::vector<const btCollisionObject*> BulletWorld::triggerVolumes() {
    refreshLists();
    std::vector<const btCollisionObject*> out;
    for (Proxy* p : triggers_) out.push_back(p->ghost.get());
    return out;
}

void BulletWorld::takeContacts(std::vector<TriggerContact>& out) {
    if (out.empty()) {
        out.swap(contacts_);
        contacts_.clear();
        return;
    }
    out.insert(out.end(), contacts_.begin(), contacts_.end());
    contacts_.clear();
}

}  // namespace physics_impl
