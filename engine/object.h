// The runtime's scene object: a node of the object tree with its components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene_object.h"

namespace engine {

class World;

class Object final : public SceneObject {
public:
    Object(World& world, std::string name);
    ~Object() override;

    const std::string& name() const override { return name_; }
    void setName(std::string n) override { name_ = std::move(n); }
    const std::string& tag() const override { return tag_; }
    void setTag(std::string t) override { tag_ = std::move(t); }
    std::string path() const override;

    bool activeSelf() const override { return active_; }
    bool activeInHierarchy() const override;
    void setActive(bool active) override;

    Vector3 position() const override;
    void setPosition(Vector3 p) override;
    Quaternion rotation() const override;
    void setRotation(Quaternion q) override;
    void setPositionAndRotation(Vector3 p, Quaternion q) override;
    Vector3 localPosition() const override { return localPos_; }
    void setLocalPosition(Vector3 p) override;
    Quaternion localRotation() const override { return localRot_; }
    void setLocalRotation(Quaternion q) override;
    Vector3 localScale() const override { return localScale_; }
    void setLocalScale(Vector3 s) override;
    void childPoseFor(Vector3 p, Quaternion q, Vector3& localP, Quaternion& localQ) const override;
    void setLocalPose(Vector3 p, Quaternion q) override;
    bool hasChanged() const override { return changed_; }
    void setHasChanged(bool c) override;

    SceneObject* parent() const override { return parent_; }
    void setParent(SceneObject* parent, bool keepWorldPose = true) override;
    int childCount() const override { return static_cast<int>(children_.size()); }
    SceneObject* child(int index) const override;
    SceneObject* find(std::string_view relativePath) const override;

    int componentCount() const override { return static_cast<int>(components_.size()); }
    Component* component(int index) const override;
    Component* addComponent(std::string_view typeName) override;
    void setComponentEnabled(Component& c, bool enabled) override;

    void destroy() override;
    void dontDestroyOnLoad() override;
    bool persistent() const override { return persistent_; }

    // Runtime side.
    World& world() const { return world_; }
    Object* parentObject() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    // Adds a component built elsewhere (the screen reader, instantiate) without lifecycle calls.
    Component* attach(std::unique_ptr<Component> c);
    bool destroyQueued() const { return destroyQueued_; }
    // Called by physics: set the pose it simulated without marking it as moved by code.
    void setPoseFromPhysics(Vector3 p, Quaternion q);
    // Physics reads this object's pose: from now on each code move of it or of
    // a parent, wherever it is later put, puts it on the world's move list
    // (World::takeMoves) once until the list is taken.
    void watchCodeMoves();
    bool onMoveList() const { return onMoveList_; }

private:
    friend class World;
    void markMoved(bool byCode);
    // Code moved this object or a parent: it, and what physics reads below it, go on the move list.
    void reportCodeMove();
    // Something here or below is watched: this object and its parents look below on a code move.
    void markWatched();
    // The local pose that puts this object at a world pose under its parent as it stands.
    Vector3 localPositionFor(Vector3 world) const;
    Quaternion localRotationFor(Quaternion world) const;
    // The same for a child of this object.
    Vector3 childPositionFor(Vector3 world) const;
    Quaternion childRotationFor(Quaternion world) const;
    // This object keeps a pose or lost its changed flag: no subtree above is wholly marked any more.
    void keptBelow() const;

    // What a pose write and a world-pose read touch comes first, together:
    // a frame moves hundreds of objects, and each should cost few cache lines.
    World& world_;
    Object* parent_ = nullptr;
    bool active_ = true, changed_ = true;
    mutable bool worldPosKnown_ = false, worldRotKnown_ = false;
    // This object and every descendant are marked changed and keep no world
    // pose: a move has nothing left to mark below. A pose kept or
    // a changed flag cleared at or below it makes it false again.
    mutable bool subtreeMoved_ = false;
    bool persistent_ = false, destroyQueued_ = false;
    bool retired_ = false;  // its end's calls are made; World frees it next
    // This object or one below it has its code moves watched (watchCodeMoves):
    // only then does a code move look for what to put on the move list.
    // Never cleared: a stale mark only costs a look.
    bool watched_ = false;
    // Physics reads this object's own pose; it is on the move list now.
    bool physicsReads_ = false, onMoveList_ = false;
    // The hooks any of its components' classes have (World's hook bits): a
    // trigger contact skips an object none of whose components take it.
    std::uint8_t hooks_ = 0;
    Vector3 localPos_;
    Quaternion localRot_;
    // Behind the pose: a move walks the children only when one of them, or
    // something below, kept a world pose since the last move.
    std::vector<Object*> children_;
    // The world pose as last computed; markMoved, which reaches every child, forgets it.
    mutable Vector3 worldPos_;
    mutable Quaternion worldRot_;
    Vector3 localScale_{1, 1, 1};
    std::vector<std::unique_ptr<Component>> components_;
    std::string name_, tag_ = "Untagged";
};

}  // namespace engine
