// Objects of the current screen, and the screen's object set.
#pragma once

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/math.h"

class SceneObject : public Lifetime {
public:
    ~SceneObject() override = default;

    virtual const std::string& name() const = 0;
    virtual void setName(std::string name) = 0;
    virtual const std::string& tag() const = 0;
    virtual void setTag(std::string tag) = 0;
    // Path from the screen root, "Canvas/PausePanel/Resume", for messages and lookups.
    virtual std::string path() const = 0;

    // Show and hide. Showing runs the components' onEnable at once; their
    // onStart comes before their next frame, after the caller has returned.
    virtual bool activeSelf() const = 0;
    virtual bool activeInHierarchy() const = 0;
    virtual void setActive(bool active) = 0;

    // Pose in world space unless named local. Writes move the object's
    // physics body too, and set the changed flag on it and its children.
    virtual Vector3 position() const = 0;
    virtual void setPosition(Vector3 p) = 0;
    virtual Quaternion rotation() const = 0;
    virtual void setRotation(Quaternion q) = 0;
    // Both at once: the same pose as setPosition then setRotation, marked moved once.
    virtual void setPositionAndRotation(Vector3 p, Quaternion q) = 0;
    virtual Vector3 localPosition() const = 0;
    virtual void setLocalPosition(Vector3 p) = 0;
    virtual Quaternion localRotation() const = 0;
    virtual void setLocalRotation(Quaternion q) = 0;
    virtual Vector3 localScale() const = 0;
    virtual void setLocalScale(Vector3 s) = 0;
    // The local pose that puts a child of this object at a world pose, worked
    // out as setPositionAndRotation on the child does; and setting a local
    // pose so found (q already normalized, taken as it is), marked moved once.
    virtual void childPoseFor(Vector3 p, Quaternion q, Vector3& localP, Quaternion& localQ) const = 0;
    virtual void setLocalPose(Vector3 p, Quaternion q) = 0;
    // Set whenever the object or a parent moves; code clears it.
    virtual bool hasChanged() const = 0;
    virtual void setHasChanged(bool changed) = 0;

    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void lookAt(Vector3 target, Vector3 worldUp = Vector3::up()) {
        setRotation(Quaternion::lookRotation(target - position(), worldUp));
    }

    virtual SceneObject* parent() const = 0;
    // Re-parents the object (null: a root); keepWorldPose keeps its world pose.
    virtual void setParent(SceneObject* parent, bool keepWorldPose = true) = 0;
    virtual int childCount() const = 0;
    // The child at index, or null outside 0..childCount()-1.
    virtual SceneObject* child(int index) const = 0;
    // A descendant by relative path "A/B"; null when absent.
    virtual SceneObject* find(std::string_view relativePath) const = 0;

    virtual int componentCount() const = 0;
    virtual Component* component(int index) const = 0;
    // Adds a registered component type by name; null when the name is unknown.
    virtual Component* addComponent(std::string_view typeName) = 0;
    // Used by Component::setEnabled: runs onEnable/onDisable as the object's state requires.
    virtual void setComponentEnabled(Component& c, bool enabled) = 0;

    // Destroys the object and its children at the end of the frame; every
    // Ref to them reads as null from then on.
    virtual void destroy() = 0;
    // Keeps the object (a root) alive across screen changes.
    virtual void dontDestroyOnLoad() = 0;
    virtual bool persistent() const = 0;

    // The first component of type T (or a subclass) on this object, enabled or not.
    template <class T>
    T* getComponent() const {
        for (int i = 0, n = componentCount(); i < n; ++i)
            if (auto* t = dynamic_cast<T*>(component(i))) return t;
        return nullptr;
    }
    // Depth first, this object first, children in order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (int i = 0, n = childCount(); i < n; ++i)
            if (auto* t = child(i)->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (int i = 0, n = componentCount(); i < n; ++i)
            if (auto* t = dynamic_cast<T*>(component(i))) out.push_back(t);
        for (int i = 0, n = childCount(); i < n; ++i) child(i)->getComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponent(classInfo<T>().name));
    }
    // The first active object with this tag, depth first, this object first; null when none.
    SceneObject* findTagged(std::string_view tag) {
        if (!activeInHierarchy()) return nullptr;
        if (this->tag() == tag) return this;
        for (int i = 0, n = childCount(); i < n; ++i)
            if (SceneObject* hit = child(i)->findTagged(tag)) return hit;
        return nullptr;
    }
};

template <class T>
T* Component::getComponent() const {
    return rt_.object ? rt_.object->getComponent<T>() : nullptr;
}

// The objects of the running app: the current screen and the persistent set.
class Scene {
public:
    virtual ~Scene() = default;

    // A new empty, active object (a root when parent is null).
    virtual SceneObject* createObject(std::string name, SceneObject* parent = nullptr) = 0;
    // A copy of an object tree with all its components and field values;
    // references inside the tree point into the copy. With a parent, the
    // copy keeps the original's local pose under that parent; without, its world pose.
    virtual SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr) = 0;
    // An object by path from a root of the screen or the persistent set.
    virtual SceneObject* find(std::string_view path) const = 0;
    virtual std::vector<SceneObject*> roots() const = 0;
    // Every component of the app, in hierarchy order.
    virtual void allComponents(std::vector<Component*>& out, bool includeInactive) const = 0;

    // The enabled component of type T on an active object, or null.
    template <class T>
    T* findObjectOfType() const {
        Component* c =
            firstComponent(typeid(T), [](const Component* x) { return dynamic_cast<const T*>(x) != nullptr; });
        return c ? dynamic_cast<T*>(c) : nullptr;
    }
    // The first enabled component on an active object, in hierarchy order, that `is`
    // accepts, or null. `is` must test for `type` alone: a scene may keep the answer
    // for that type until its objects or components change.
    virtual Component* firstComponent(std::type_index type, bool (*is)(const Component*)) const;
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<Component*> all;
        allComponents(all, false);
        std::vector<T*> out;
        for (Component* c : all)
            if (auto* t = dynamic_cast<T*>(c); t && c->enabled()) out.push_back(t);
        return out;
    }
};

// Shows or hides an optional object; an unset or destroyed handle does nothing.
inline void setShown(const Ref<SceneObject>& object, bool shown) {
    if (SceneObject* o = object.get()) o->setActive(shown);
}
