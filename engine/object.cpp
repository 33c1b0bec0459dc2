/*
 * Keeps the local pose of a scene tree node as the stored truth and works out the world pose of a
 * parented one on demand, caching it. Pose setters store local values and call markMoved, which
 * drops the caches below; position() and rotation() refill them and call keptBelow, so that the
 * next move walks down again. A separate walk puts the objects physics reads on the world's move
 * list.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/world.h"
#include "platform/debug_log.h"
#include "platform/services.h"

namespace engine {

Object::Object(World& world, std::string name) : world_(world), name_(std::move(name)) {}

Object::~Object() {
    // The world's list would otherwise keep a pointer to freed memory; the flag spares unlisted
    // objects the search.
    if (onMoveList_) std::erase(world_.movedByCode_, this);
    for (auto& c : components_) c->markDead();
    markDead();
}

std::string Object::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void Object::setActive(bool active) {
    if (active_ == active) return;
    // Must be read before the flag flips. The world is told even when an inactive parent leaves
    // the effective state as it was.
    bool was = activeInHierarchy();
    active_ = active;
    world_.objectActiveChanged(*this, was);
}

Vector3 Object::position() const {
    if (!parent_) return localPos_;
    if (!worldPosKnown_) {
        // Only the direct parent's own scale is applied, and childPositionFor divides by the same
        // one, so the two must change together. With an unrotated parent at x 10 and scale 2,
        // local x 3 gives 10 + 3 * 2 = 16, and back (16 - 10) / 2 = 3.
        Vector3 s = parent_->localScale_;
        Vector3 scaled{localPos_.x * s.x, localPos_.y * s.y, localPos_.z * s.z};
        worldPos_ = parent_->position() + parent_->rotation() * scaled;
        worldPosKnown_ = true;
        // Without this, a parent still marked from its last move would return early from
        // markMoved, and the pose cached here would go stale.
        keptBelow();
    }
    return worldPos_;
}

Quaternion Object::rotation() const {
    if (!parent_) return localRot_;
    if (!worldRotKnown_) {
        worldRot_ = parent_->rotation() * localRot_;
        worldRotKnown_ = true;
        keptBelow();
    }
    return worldRot_;
}

Vector3 Object::childPositionFor(Vector3 p) const {
    Vector3 l = rotation().inverse() * (p - position());
    Vector3 s = localScale_;
    // On an axis scaled to 0 every local value lands in the same place, so 0 is used instead of
    // dividing.
    return {s.x != 0 ? l.x / s.x : 0, s.y != 0 ? l.y / s.y : 0, s.z != 0 ? l.z / s.z : 0};
}

Quaternion Object::childRotationFor(Quaternion q) const { return (rotation().inverse() * q).normalized(); }

Vector3 Object::localPositionFor(Vector3 p) const { return parent_ ? parent_->childPositionFor(p) : p; }

Quaternion Object::localRotationFor(Quaternion q) const {
    return parent_ ? parent_->childRotationFor(q) : q.normalized();
}

void Object::childPoseFor(Vector3 p, Quaternion q, Vector3& localP, Quaternion& localQ) const {
    localP = childPositionFor(p);
    localQ = childRotationFor(q);
}

void Object::setLocalPose(Vector3 p, Quaternion q) {
    localPos_ = p;
    localRot_ = q;
    markMoved(true);
}

void Object::setPosition(Vector3 p) {
    localPos_ = localPositionFor(p);
    markMoved(true);
}

void Object::setRotation(Quaternion q) {
    localRot_ = localRotationFor(q);
    markMoved(true);
}

void Object::setPositionAndRotation(Vector3 p, Quaternion q) {
    localPos_ = localPositionFor(p);
    localRot_ = localRotationFor(q);
    markMoved(true);
}

void Object::setLocalPosition(Vector3 p) {
    localPos_ = p;
    markMoved(true);
}

void Object::setLocalRotation(Quaternion q) {
    localRot_ = q.normalized();
    markMoved(true);
}

void Object::setLocalScale(Vector3 s) {
    localScale_ = s;
    // The object's own world pose does not depend on its scale, but its children's cached
    // positions do.
    markMoved(true);
}

void Object::setPoseFromPhysics(Vector3 p, Quaternion q) {
    if (parent_) {
        Vector3 l = parent_->rotation().inverse() * (p - parent_->position());
        localPos_ = l;
        localRot_ = (parent_->rotation().inverse() * q).normalized();
    } else {
        localPos_ = p;
        localRot_ = q;
    }
    markMoved(false);
}

void Object::markMoved(bool byCode) {
    // Comes before the early return: the subtree may still be marked from a move whose list was
    // already taken, and the new move must be listed too.
    if (byCode && watched_) reportCodeMove();
    // Marked all the way down already, and not read since: nothing below to forget.
    if (subtreeMoved_) return;
    changed_ = true;
    worldPosKnown_ = worldRotKnown_ = false;
    for (Object* c : children_) c->markMoved(false);
    subtreeMoved_ = true;
}

void Object::reportCodeMove() {
    if (physicsReads_ && !onMoveList_) {
        onMoveList_ = true;
        world_.movedByCode_.push_back(this);
    }
    // Goes on below even when this object is already listed or not read by physics, since a
    // watched child may still need listing.
    for (Object* c : children_)
        if (c->watched_) c->reportCodeMove();
}

void Object::watchCodeMoves() {
    physicsReads_ = true;
    markWatched();
}

void Object::markWatched() {
    // Can stop at the first watched object because the parents of a watched one are watched too;
    // setParent keeps that true under a new parent.
    for (Object* o = this; o && !o->watched_; o = o->parent_) o->watched_ = true;
}

void Object::keptBelow() const {
    for (const Object* o = this; o; o = o->parent_) o->subtreeMoved_ = false;
}

void Object::setHasChanged(bool c) {
    changed_ = c;
    // The next move has to set the flag again, so no mark here or above may stop markMoved early.
    if (!c) keptBelow();
}

void Object::setParent(SceneObject* parent, bool keepWorldPose) {
    auto* p = dynamic_cast<Object*>(parent);
    if (parent && !p) return;
    // Starts at the new parent itself, so an object is also refused as its own parent.
    for (Object* a = p; a; a = a->parent_)
        if (a == this) {
            if (services().log) services().log->error("setParent: " + path() + " cannot become its own descendant");
            return;
        }
    // Pose and active state are read while the old parent still applies; after reparent they would
    // come from the new one.
    Vector3 wp = position();
    Quaternion wr = rotation();
    bool was = activeInHierarchy();
    world_.reparent(*this, p);
    // What is watched here now depends on the new parents' moves too.
    if (watched_ && p) p->markWatched();
    if (keepWorldPose) {
        setPosition(wp);
        setRotation(wr);
    } else {
        markMoved(true);
    }
    if (was != activeInHierarchy()) world_.objectActiveChanged(*this, was);
}

SceneObject* Object::child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// An empty path gives this object. Each step takes the first child of that name and never goes
// back: with two children "a" of which only the second has "b", "a/b" gives null.
SceneObject* Object::find(std::string_view relativePath) const {
    const Object* cur = this;
    while (!relativePath.empty() && cur) {
        auto slash = relativePath.find('/');
        std::string_view part = relativePath.substr(0, slash);
        const Object* next = nullptr;
        for (Object* c : cur->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        cur = next;
        relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
    }
    return const_cast<Object*>(cur);
}

Component* Object::component(int index) const {
    if (index < 0 || index >= static_cast<int>(components_.size())) return nullptr;
    return components_[static_cast<std::size_t>(index)].get();
}

Component* Object::attach(std::unique_ptr<Component> c) {
    c->runtimeState().object = this;
    components_.push_back(std::move(c));
    hooks_ |= world_.hooksOf(*components_.back());
    world_.structureChanged();
    return components_.back().get();
}

Component* Object::addComponent(std::string_view typeName) {
    const ClassInfo* cls = ClassRegistry::instance().byName(typeName);
    if (!cls || !cls->create) {
        if (services().log)
            services().log->error("addComponent: no component type named " + std::string(typeName) + " on " + path());
        return nullptr;
    }
    Component* c = attach(cls->create());
    world_.componentAdded(*this, *c);
    return c;
}

void Object::setComponentEnabled(Component& c, bool enabled) {
    if (c.runtimeState().enabled == enabled) return;
    c.runtimeState().enabled = enabled;
    world_.componentEnabledChanged(*this, c, enabled);
}

void Object::destroy() { world_.queueDestroy(*this); }

void Object::dontDestroyOnLoad() { world_.makePersistent(*this); }

}  // namespace engine
