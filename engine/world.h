// The object tree of the running app and the lifecycle that drives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "platform/physics_host.h"
#include "platform/scene_object.h"

namespace engine {

class Clock;
class TaskScheduler;

class World final : public Scene, public PhysicsObjects {
public:
    World(Clock& clock, TaskScheduler& scheduler);
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Scene
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr) override;
    SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr) override;
    SceneObject* find(std::string_view path) const override;
    std::vector<SceneObject*> roots() const override;
    void allComponents(std::vector<Component*>& out, bool includeInactive) const override;
    // Kept per type until the tree, an active or enabled flag or a component changes.
    Component* firstComponent(std::type_index type, bool (*is)(const Component*)) const override;

    // Building a screen: objects and components made with these get no
    // lifecycle calls until activateBuilt.
    Object* buildObject(std::string name, Object* parent);
    void setBuiltActive(Object& o, bool active) {
        o.active_ = active;
        structureChanged();
    }
    // Creates, then enables, every component of the built roots that is on an active object.
    void activateBuilt(const std::vector<Object*>& builtRoots);

    // PhysicsObjects: the move list of the objects whose pose physics reads.
    bool watch(SceneObject& o) override;
    void takeMoves(std::vector<SceneObject*>& out) override;
    void setPoseFromPhysics(SceneObject& o, Vector3 position, Quaternion rotation) override;

    // One physics step: onPhysicsStep, the physics world, then trigger contacts.
    void physicsStep(PhysicsHost* physics);
    void frame();
    void lateFrame();
    void flushStarts();
    // Destroys what was destroyed during the frame.
    void endOfFrame();
    // Destroys the current screen's objects now (persistent ones stay).
    void destroyScreen();
    // Destroys these objects now, with their lifecycle calls.
    void destroyObjects(const std::vector<Object*>& objects);
    // Destroys every object, persistent ones too.
    void destroyAll();
    void broadcastPause(bool paused);
    void broadcastQuit();

    std::size_t objectCount() const { return objectCount_; }
    // Grows with every change to the tree, an active or enabled flag or a
    // component: what a host keeps of the tree is current while it is unchanged.
    std::uint64_t structureEpoch() const { return structureEpoch_; }
    const std::vector<Object*>& screenRoots() const { return roots_; }
    const std::vector<Object*>& persistentRoots() const { return persistentRoots_; }

    // Hooks from Object.
    void objectActiveChanged(Object& o, bool wasActive);
    void componentEnabledChanged(Object& o, Component& c, bool enabled);
    void componentAdded(Object& o, Component& c);
    void queueDestroy(Object& o);
    void makePersistent(Object& o);
    void reparent(Object& o, Object* newParent);

private:
    friend class Object;
    // Started, enabled components on active objects, in hierarchy order: the
    // list each step, frame and late frame walks, rebuilt only after a change.
    enum class Hook { Step, Frame, LateFrame };
    const std::vector<Component*>& runningComponents(Hook hook);
    // Bit 0 step, 1 frame, 2 late frame, 3 the trigger calls: the hooks the component's class has.
    static constexpr std::uint8_t kRunningHooks = 7, kTriggerHooks = 8;
    std::uint8_t hooksOf(Component& c);
    void structureChanged() { ++structureEpoch_; }
    void collect(std::vector<Component*>& out, bool includeInactive, bool startedOnly) const;
    // Every component in hierarchy order until `visit` returns true (then true).
    template <class Visit>
    bool walk(bool includeInactive, Visit visit) const;
    void activate(Object& root);
    void deactivate(Object& root);
    void destroyNow(Object& o);
    // A batch in order: every object's disable and destroy calls, then one pass out of the lists.
    void destroyMany(const std::vector<Ref<SceneObject>>& doomed);
    // The disable and destroy calls of a subtree, each object once; marks it retired.
    void retire(Object& root);
    void release(Object& root);  // frees a subtree already out of its list
    Object* ownedClone(const Object& original, Object* parent, std::unordered_map<const Lifetime*, Lifetime*>& map);

    Clock& clock_;
    TaskScheduler& scheduler_;
    std::size_t objectCount_ = 0;  // every object of the tree; each is freed by release()
    std::vector<Object*> roots_, persistentRoots_;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<SceneObject>> pendingDestroys_;
    std::vector<Component*> scratch_, running_[3];
    // By the address of the class's type_info: hashing a type_index hashes the class's name.
    std::unordered_map<const std::type_info*, std::uint8_t> hookFlags_;
    std::uint64_t structureEpoch_ = 1, runningEpoch_ = 0;
    // Watched objects moved by code since physics last took the list (Object::reportCodeMove).
    std::vector<Object*> movedByCode_;
    struct FirstOfType {
        std::uint64_t epoch = 0;
        Component* component = nullptr;
    };
    mutable std::unordered_map<std::type_index, FirstOfType> firstOfType_;
    std::vector<TriggerContact> contacts_;
    std::vector<Ref<Component>> deliverScratch_;  // the components a trigger contact is handed to
    mutable std::vector<Object*> walkStack_;
    std::vector<Component*> runningScratch_;  // every running component, while the lists are rebuilt
};

}  // namespace engine
