// Instantiating an object tree: a copy of every object and of every
// component's declared fields, with references into the original tree
// pointed at the matching part of the copy.
#include "engine/world.h"
#include "platform/debug_log.h"
#include "platform/scene_event.h"
#include "platform/services.h"

namespace engine {
namespace {
using LifeMap = std::unordered_map<const Lifetime*, Lifetime*>;

// Follows a value by its declared type, down through records, list elements and event calls, and
// swaps a reference whose target is in map for the copy. A target outside the cloned tree isn't in
// map, so the copy goes on sharing it with the original.
void remapValue(const TypeInfo& t, void* value, const LifeMap& map) {
    switch (t.kind) {
        case ValueKind::ObjectRef:
        case ValueKind::ComponentRef: {
            Lifetime* target = t.getRef(value);
            if (auto it = map.find(target); target && it != map.end()) t.setRef(value, it->second);
            break;
        }
        case ValueKind::Record:
            for (const FieldInfo& f : t.record->fields) remapValue(*f.type, f.address(value), map);
            break;
        case ValueKind::List:
            for (std::size_t i = 0, n = t.size(value); i < n; ++i) remapValue(*t.element, t.at(value, i), map);
            break;
        case ValueKind::Event:
            for (SceneEvent::Call& call : static_cast<SceneEvent*>(value)->mutableCalls()) {
                Lifetime* target = call.target.get();
                if (auto it = map.find(target); target && it != map.end())
                    call.target = Ref<Component>(dynamic_cast<Component*>(it->second));
                if (SceneObject* o = call.arg.object.get())
                    if (auto it2 = map.find(o); it2 != map.end())
                        call.arg.object = Ref<SceneObject>(dynamic_cast<SceneObject*>(it2->second));
            }
            break;
        default:
            break;
    }
}
}  // namespace

// Copies the tree with a stack of its own, parents before children and
// children in order: a tree is as deep as the data made it, and the C stack
// is not the place to find out how deep that is.
Object* World::ownedClone(const Object& src, Object* parent, LifeMap& map) {
    Object* root = nullptr;
    std::vector<std::pair<const Object*, Object*>> todo{{&src, parent}};  // an original and the copy's parent
    while (!todo.empty()) {
        const auto [from, under] = todo.back();
        todo.pop_back();
        Object* dst = buildObject(from->name(), under);
        if (!root) root = dst;
        dst->tag_ = from->tag_;
        dst->active_ = from->active_;
        dst->localPos_ = from->localPos_;
        dst->localRot_ = from->localRot_;
        dst->localScale_ = from->localScale_;
        map[from] = dst;
        for (auto& c : from->components_) {
            const ClassInfo* cls = ClassRegistry::instance().of(*c);
            if (!cls || !cls->create) {
                if (services().log)
                    services().log->error("instantiate: a component of " + from->path() +
                                          " has no declaration to copy");
                continue;
            }
            Component* copy = dst->attach(cls->create());
            copy->runtimeState().enabled = c->runtimeState().enabled;
            for (auto& [declaring, field] : cls->allFields())
                field->type->copy(field->address(declaring->self(*copy)), field->address(declaring->self(*c)));
            map[c.get()] = copy;
        }
        for (auto child = from->children_.rbegin(); child != from->children_.rend(); ++child)
            todo.emplace_back(*child, dst);
    }
    return root;
}

SceneObject* World::instantiate(const SceneObject& original, SceneObject* parent) {
    auto* src = dynamic_cast<const Object*>(&original);
    if (!src || !original.alive()) return nullptr;
    auto* p = dynamic_cast<Object*>(parent);
    LifeMap map;
    Object* root = ownedClone(*src, p, map);
    if (!p) {
        // Without a parent, the copy's local pose is its world pose, so it takes the source's
        // world position and rotation to appear in the same place. The scale stays the local one.
        root->localPos_ = src->position();
        root->localRot_ = src->rotation();
    }
    if (p && p->persistent_) makePersistent(*root);
    // Remapping waits until map holds the whole tree, so references to later siblings and children
    // are found as well. Objects are in map too; the cast picks out the components.
    for (auto& [from, to] : map)
        if (auto* comp = dynamic_cast<Component*>(to)) {
            const ClassInfo* cls = ClassRegistry::instance().of(*comp);
            for (auto& [declaring, field] : cls->allFields())
                remapValue(*field->type, field->address(declaring->self(*comp)), map);
        }
    root->markMoved(true);
    // Activation comes last, so whatever it starts finds the references already inside the copy.
    if (root->activeInHierarchy()) activate(*root);
    return root;
}

}  // namespace engine
