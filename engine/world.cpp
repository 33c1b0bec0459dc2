#include "engine/world.h"

#include <algorithm>
#include <typeindex>

#include "engine/clock.h"
#include "engine/scheduler.h"
#include "platform/debug_log.h"
#include "platform/services.h"

namespace engine {
namespace {
// Every object of a subtree, parents before children, children in order.
void subtree(Object& root, std::vector<Object*>& out) {
    out.push_back(&root);
    for (Object* c : root.children()) subtree(*c, out);
}
}  // namespace

World::World(Clock& clock, TaskScheduler& scheduler) : clock_(clock), scheduler_(scheduler) {}

World::~World() {
    for (Object* o : movedByCode_) o->onMoveList_ = false;
    movedByCode_.clear();
    // Release without lifecycle calls: the services they would reach may be gone.
    for (auto* list : {&roots_, &persistentRoots_}) {
        std::vector<Object*> all;
        all.swap(*list);
        for (Object* r : all) release(*r);
    }
}

// ------------------------------------------------------------------ the move list

bool World::watch(SceneObject& o) {
    auto* e = dynamic_cast<Object*>(&o);
    if (!e || &e->world_ != this) return false;
    e->watchCodeMoves();
    return true;
}

void World::takeMoves(std::vector<SceneObject*>& out) {
    out.clear();
    for (Object* o : movedByCode_) {
        o->onMoveList_ = false;
        out.push_back(o);
    }
    movedByCode_.clear();
}

void World::setPoseFromPhysics(SceneObject& o, Vector3 position, Quaternion rotation) {
    // Physics passes only what watch accepted: objects of this world.
    static_cast<Object&>(o).setPoseFromPhysics(position, rotation);
}

// ------------------------------------------------------------------ building

Object* World::buildObject(std::string name, Object* parent) {
    structureChanged();
    // Owned by the world through the tree: freed by release() with its parent or as a root.
    Object* raw = new Object(*this, std::move(name));
    ++objectCount_;
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    } else {
        roots_.push_back(raw);
    }
    return raw;
}

SceneObject* World::createObject(std::string name, SceneObject* parent) {
    auto* p = dynamic_cast<Object*>(parent);
    Object* o = buildObject(std::move(name), p);
    if (p && p->persistent_) o->persistent_ = true;
    return o;
}

void World::activateBuilt(const std::vector<Object*>& builtRoots) {
    structureChanged();
    std::vector<Object*> objs;
    for (Object* r : builtRoots)
        if (r->activeInHierarchy()) subtree(*r, objs);
    std::vector<Ref<Component>> comps;
    for (Object* o : objs)
        if (o->activeInHierarchy())
            for (auto& c : o->components_) comps.emplace_back(c.get());
    // Everything is created before anything is enabled.
    for (auto& r : comps)
        if (Component* c = r.get(); c && !c->runtimeState().created && c->gameObject().activeInHierarchy()) {
            c->runtimeState().created = true;
            c->onCreate();
        }
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || !c->runtimeState().enabled || c->runtimeState().enableSent || !c->gameObject().activeInHierarchy())
            continue;
        c->runtimeState().enableSent = true;
        c->onEnable();
        if (!c->runtimeState().started) pendingStarts_.emplace_back(c);
    }
}

// ------------------------------------------------------------------ activation

void World::activate(Object& root) {
    std::vector<Object*> objs;
    subtree(root, objs);
    std::vector<Ref<Component>> comps;
    for (Object* o : objs)
        for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get(); c && !c->runtimeState().created && c->gameObject().activeInHierarchy()) {
            c->runtimeState().created = true;
            c->onCreate();
        }
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || !c->runtimeState().enabled || c->runtimeState().enableSent || !c->gameObject().activeInHierarchy())
            continue;
        c->runtimeState().enableSent = true;
        c->onEnable();
        if (!c->runtimeState().started) pendingStarts_.emplace_back(c);
    }
}

void World::deactivate(Object& root) {
    std::vector<Object*> objs;
    subtree(root, objs);
    std::vector<Ref<Component>> comps;
    for (Object* o : objs)
        for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c) continue;
        // Hiding an object ends the tasks of its components.
        scheduler_.stopTasks(*c);
        if (c->runtimeState().enableSent && !c->gameObject().activeInHierarchy()) {
            c->runtimeState().enableSent = false;
            c->onDisable();
        }
    }
}

void World::objectActiveChanged(Object& o, bool wasActive) {
    structureChanged();
    bool now = o.activeInHierarchy();
    if (now == wasActive) return;
    if (now)
        activate(o);
    else
        deactivate(o);
}

void World::componentEnabledChanged(Object& o, Component& c, bool enabled) {
    structureChanged();
    if (!o.activeInHierarchy()) return;
    auto& st = c.runtimeState();
    if (enabled && !st.enableSent) {
        st.enableSent = true;
        c.onEnable();
        if (!st.started) pendingStarts_.emplace_back(&c);
    } else if (!enabled && st.enableSent) {
        st.enableSent = false;
        c.onDisable();
    }
}

void World::componentAdded(Object& o, Component& c) {
    structureChanged();
    if (!o.activeInHierarchy()) return;
    auto& st = c.runtimeState();
    st.created = true;
    c.onCreate();
    if (st.enabled && !st.enableSent && o.activeInHierarchy()) {
        st.enableSent = true;
        c.onEnable();
        pendingStarts_.emplace_back(&c);
    }
}

// ------------------------------------------------------------------ tree

void World::reparent(Object& o, Object* newParent) {
    structureChanged();
    auto& from = o.parent_ ? o.parent_->children_ : (o.persistent_ ? persistentRoots_ : roots_);
    std::erase(from, &o);
    o.parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(&o);
    } else {
        (o.persistent_ ? persistentRoots_ : roots_).push_back(&o);
    }
}

void World::makePersistent(Object& o) {
    structureChanged();
    Object* root = &o;
    while (root->parent_) root = root->parent_;
    if (root->persistent_) return;
    std::vector<Object*> objs;
    subtree(*root, objs);
    for (Object* x : objs) x->persistent_ = true;
    std::erase(roots_, root);
    persistentRoots_.push_back(root);
}

SceneObject* World::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto* list : {&roots_, &persistentRoots_})
        for (Object* r : *list)
            if (r->name() == first && !r->destroyQueued())
                if (SceneObject* hit = rest.empty() ? r : r->find(rest)) return hit;
    return nullptr;
}

std::vector<SceneObject*> World::roots() const {
    std::vector<SceneObject*> out(roots_.begin(), roots_.end());
    out.insert(out.end(), persistentRoots_.begin(), persistentRoots_.end());
    return out;
}

template <class Visit>
bool World::walk(bool includeInactive, Visit visit) const {
    // Iterative depth-first walk in hierarchy order; inactive branches are skipped whole.
    std::vector<Object*>& stack = walkStack_;
    stack.clear();
    for (const auto* list : {&persistentRoots_, &roots_})
        for (auto it = list->rbegin(); it != list->rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (!includeInactive && !o->active_) continue;
        // A destroyed object gets no more calls and is found by no lookup, though it lives to the frame's end.
        if (o->destroyQueued_) continue;
        for (auto& c : o->components_)
            if (visit(c.get())) return true;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return false;
}

void World::collect(std::vector<Component*>& out, bool includeInactive, bool startedOnly) const {
    walk(includeInactive, [&](Component* c) {
        auto& st = c->runtimeState();
        if (!startedOnly || (st.started && st.enabled)) out.push_back(c);
        return false;
    });
}

const std::vector<Component*>& World::runningComponents(Hook hook) {
    // The walk is the same until the tree, an active flag, an enabled flag or
    // a start changes; every such change bumps the epoch. Components whose
    // class does not have the hook are left out of its list.
    if (runningEpoch_ != structureEpoch_) {
        std::vector<Component*>& all = runningScratch_;
        all.clear();
        collect(all, false, true);
        for (auto& list : running_) list.clear();
        for (Component* c : all) {
            std::uint8_t hooks = hooksOf(*c);
            for (int h = 0; h < 3; ++h)
                if (hooks & (1u << h)) running_[h].push_back(c);
        }
        runningEpoch_ = structureEpoch_;
    }
    // A copy to walk: callbacks may change the tree (and the cached lists) meanwhile.
    const auto& list = running_[static_cast<int>(hook)];
    scratch_.assign(list.begin(), list.end());
    return scratch_;
}

std::uint8_t World::hooksOf(Component& c) {
    std::uint8_t& known = c.runtimeState().hooks;
    if (known != 0xFF) return known;
    auto it = hookFlags_.find(&typeid(c));
    if (it != hookFlags_.end()) return known = it->second;
    std::uint8_t flags = 15;  // an unregistered class: call everything
    if (const ClassInfo* info = ClassRegistry::instance().of(c))
        flags = static_cast<std::uint8_t>((info->runsStep ? 1 : 0) | (info->runsFrame ? 2 : 0) |
                                          (info->runsLateFrame ? 4 : 0) | (info->runsTrigger ? 8 : 0));
    hookFlags_.emplace(&typeid(c), flags);
    return known = flags;
}

void World::allComponents(std::vector<Component*>& out, bool includeInactive) const {
    collect(out, includeInactive, false);
}

Component* World::firstComponent(std::type_index type, bool (*is)(const Component*)) const {
    // Every change that can alter the answer bumps the epoch (see runningComponents).
    FirstOfType& hit = firstOfType_[type];
    if (hit.epoch != structureEpoch_) {
        hit = {structureEpoch_, nullptr};
        walk(false, [&](Component* c) {
            if (!c->enabled() || !is(c)) return false;
            hit.component = c;
            return true;
        });
    }
    return hit.component;
}

// ------------------------------------------------------------------ frame

void World::flushStarts() {
    while (!pendingStarts_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStarts_);
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c || c->runtimeState().started || !c->isActiveAndEnabled()) continue;
            if (static_cast<Object&>(c->gameObject()).destroyQueued()) continue;
            c->runtimeState().started = true;
            // A start adds the component to the lists of the hooks its class has, and
            // to nothing else: one with none (a mesh, a particle effect) changes no list.
            if (hooksOf(*c) & kRunningHooks) structureChanged();
            c->onStart();
        }
    }
}

void World::physicsStep(PhysicsHost* physics) {
    flushStarts();
    clock_.beginPhysicsStep();
    const std::vector<Component*>& comps = runningComponents(Hook::Step);
    for (Component* c : comps)
        if (c->alive() && c->isActiveAndEnabled()) c->onPhysicsStep();
    if (physics) {
        physics->step(clock_.fixedDeltaTime());
        contacts_.clear();
        physics->takeContacts(contacts_);
        for (const TriggerContact& tc : contacts_) {
            SceneObject* trigger = tc.trigger.get();
            SceneObject* other = tc.other.get();
            if (!trigger || !other) continue;
            auto deliver = [&](SceneObject& to, SceneObject& from) {
                // Every object of the scene is one of ours; most that a volume
                // reports (the cars) have no component that takes the call.
                auto& target = static_cast<Object&>(to);
                if (!(target.hooks_ & kTriggerHooks)) return;
                // Held by handle: a callback may destroy a component the walk has not reached.
                std::vector<Ref<Component>>& targets = deliverScratch_;
                targets.clear();
                for (auto& owned : target.components_)
                    if (Component* c = owned.get(); hooksOf(*c) & kTriggerHooks) targets.emplace_back(c);
                for (auto& r : targets) {
                    Component* c = r.get();
                    if (!c || !c->isActiveAndEnabled() || !from.alive()) continue;
                    switch (tc.phase) {
                        case TriggerContact::Phase::Enter:
                            c->onTriggerEnter(from);
                            break;
                        case TriggerContact::Phase::Stay:
                            c->onTriggerStay(from);
                            break;
                        case TriggerContact::Phase::Exit:
                            c->onTriggerExit(from);
                            break;
                    }
                }
            };
            deliver(*trigger, *other);
            if (tc.other.get() && tc.trigger.get()) deliver(*other, *trigger);
        }
    }
    clock_.endPhysicsStep();
}

void World::frame() {
    flushStarts();
    const std::vector<Component*>& comps = runningComponents(Hook::Frame);
    for (Component* c : comps)
        if (c->alive() && c->isActiveAndEnabled()) c->onFrame();
}

void World::lateFrame() {
    const std::vector<Component*>& comps = runningComponents(Hook::LateFrame);
    for (Component* c : comps)
        if (c->alive() && c->isActiveAndEnabled()) c->onLateFrame();
}

// ------------------------------------------------------------------ destruction

void World::queueDestroy(Object& o) {
    structureChanged();
    if (o.destroyQueued_) return;
    std::vector<Object*> objs;
    subtree(o, objs);
    for (Object* x : objs) x->destroyQueued_ = true;
    pendingDestroys_.emplace_back(&o);
}

void World::retire(Object& root) {
    structureChanged();
    std::vector<Object*> objs;
    subtree(root, objs);
    // A part retired before it (a child named before its parent) has had its calls.
    std::erase_if(objs, [](Object* x) { return x->retired_; });
    if (root.activeInHierarchy()) {
        root.active_ = false;
        for (Object* x : objs)
            for (auto& c : x->components_)
                if (c->runtimeState().enableSent) {
                    c->runtimeState().enableSent = false;
                    c->onDisable();
                }
    }
    for (Object* x : objs) {
        x->retired_ = true;
        // Found by no lookup from here, though it lives until it is freed.
        x->destroyQueued_ = true;
        for (auto& c : x->components_) {
            scheduler_.stopTasks(*c);
            if (c->runtimeState().created) c->onDestroy();
        }
    }
}

void World::release(Object& root) {
    // Children before parents.
    for (Object* c : root.children_) release(*c);
    delete &root;
    --objectCount_;
}

void World::destroyNow(Object& root) {
    retire(root);
    auto& list = root.parent_ ? root.parent_->children_ : (root.persistent_ ? persistentRoots_ : roots_);
    std::erase(list, &root);
    release(root);
}

void World::destroyMany(const std::vector<Ref<SceneObject>>& doomed) {
    // Every object's calls first, in order, while all of them are still in
    // their lists; then one pass takes them all out. Taking each out as it
    // went would move the rest of the list once per object: quadratic.
    std::vector<Object*> tops;
    for (auto& r : doomed) {
        auto* o = static_cast<Object*>(r.get());
        if (!o || o->retired_) continue;
        retire(*o);
        tops.push_back(o);
    }
    auto retired = [](Object* x) { return x->retired_; };
    std::erase_if(roots_, retired);
    std::erase_if(persistentRoots_, retired);
    for (Object* o : tops)
        if (o->parent_ && !o->parent_->retired_) std::erase(o->parent_->children_, o);
    // A top inside another goes with it.
    for (Object* o : tops)
        if (!o->parent_ || !o->parent_->retired_) release(*o);
}

void World::endOfFrame() {
    while (!pendingDestroys_.empty()) {
        std::vector<Ref<SceneObject>> batch;
        batch.swap(pendingDestroys_);
        for (auto& r : batch)
            if (auto* o = static_cast<Object*>(r.get())) destroyNow(*o);
    }
}

void World::destroyScreen() {
    destroyMany({roots_.begin(), roots_.end()});
    pendingDestroys_.clear();
    pendingStarts_.clear();
}

void World::destroyObjects(const std::vector<Object*>& objects) { destroyMany({objects.begin(), objects.end()}); }

void World::destroyAll() {
    destroyScreen();
    destroyMany({persistentRoots_.begin(), persistentRoots_.end()});
    pendingDestroys_.clear();
    pendingStarts_.clear();
}

void World::broadcastPause(bool paused) {
    std::vector<Component*> comps;
    collect(comps, false, false);
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    for (auto& r : refs)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->onAppPause(paused);
}

void World::broadcastQuit() {
    std::vector<Component*> comps;
    collect(comps, false, false);
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    for (auto& r : refs)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->onAppQuit();
}

}  // namespace engine
