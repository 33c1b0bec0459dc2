/*
 * Turns the text paths of scripts into live objects and into typed addresses inside components. A
 * field path is split into a type and its steps; the type must match exactly one live component,
 * whose first field is bound to a slot, and each further step narrows that slot's address and
 * type. An object path is matched name by name down the hierarchy, or, when it starts with '@',
 * goes through the field route and follows the reference found there. Failures come back as a null
 * or false result with a message in the error text.
 */
#include "tools/state_paths.h"

#include <charconv>
#include <vector>

#include "engine/object.h"
#include "platform/component.h"
#include "platform/scene_object.h"

namespace tools {
namespace {
// Labels a component in the message about several live ones, as "Canvas/Panel:Slider". The
// fallbacks keep the message usable for a component without an object or a registered class.
std::string describePlace(const Component& c) {
    const ClassInfo* info = ClassRegistry::instance().of(c);
    return (c.hasObject() ? c.gameObject().path() : std::string("(no object)")) + ":" +
           (info ? info->name : std::string("?"));
}

// The type name and the remaining steps of "TYPE.FIELD...": TYPE ends at the first '.' or '['.
bool splitType(std::string_view path, std::string_view& type, std::string_view& rest, std::string& error) {
    // The separator stays at the front of the rest, since later steps are told apart by it:
    // "PlayerSelection.Players[1]" gives "PlayerSelection" and ".Players[1]". A path that starts
    // with a separator or has none is refused.
    std::size_t end = path.find_first_of(".[");
    if (end == 0 || end == std::string_view::npos) {
        error = "\"" + std::string(path) + "\" is not TYPE.FIELD";
        return false;
    }
    type = path.substr(0, end);
    rest = path.substr(end);
    return true;
}

// Binds a declared field of a live component as the next step.
bool bindStep(Component& c, std::string_view name, FieldSlot& slot, std::string& error) {
    BoundField b = bindField(c, name);
    if (!b) {
        // The message lists the fields the class does have, so a misspelt name can be corrected
        // from the script's output alone.
        const ClassInfo* info = ClassRegistry::instance().of(c);
        error = (info ? info->name : std::string("the component")) + " has no field \"" + std::string(name) + "\"";
        if (info) {
            error += " (fields:";
            for (auto& [cls, f] : info->allFields()) error += " " + f->name;
            error += ")";
        }
        return false;
    }
    // Type, address, field and owner are replaced together, so a later write runs the hook of the
    // component that holds the value. The path as written is left alone for messages.
    slot.type = b.field->type;
    slot.address = b.address;
    slot.field = b.field;
    slot.owner = b.owner;
    return true;
}
// The float at `index` of a colour (r g b a) or vector (x y z), or -1 when the value has no such entry.
int floatEntry(const TypeInfo& t, std::string_view name, std::size_t index, bool byName) {
    // "b" in a colour gives 2, while index 3 gives 3 for a colour but -1 for a three-part vector.
    // The -1 is no error in itself: the caller goes on to try the other kinds of value.
    std::string_view names;
    if (t.kind == ValueKind::Color) names = "rgba";
    if (t.kind == ValueKind::Vector2) names = "xy";
    if (t.kind == ValueKind::Vector3) names = "xyz";
    if (names.empty()) return -1;
    if (byName) {
        if (name.size() != 1) return -1;
        std::size_t at = names.find(name[0]);
        return at == std::string_view::npos ? -1 : static_cast<int>(at);
    }
    return index < names.size() ? static_cast<int>(index) : -1;
}

// Steps into one float of a colour or vector; the slot keeps its field, so a write still runs its hook.
void bindFloat(FieldSlot& slot, int entry) {
    // The offset counts floats, so this relies on the parts lying next to each other in the order
    // of the letters above. The type becomes float, so a further step after it is refused.
    slot.address = static_cast<float*>(slot.address) + entry;
    slot.type = &typeOf<float>();
}

// A step of an object path: a name, and after '#' which of the siblings of that name (from 1).
struct NameStep {
    // A view into the caller's path, valid only as long as that text.
    std::string_view name;
    int index = 0;  // 0: the name alone
};

// "Mover#2" gives "Mover" and 2. The last '#' decides, so "A#B#2" gives "A#B" and 2, while "#2",
// "Mover#" and "Mover#0" are taken whole as names.
NameStep nameStep(std::string_view part) {
    std::size_t hash = part.rfind('#');
    if (hash == std::string_view::npos || hash == 0 || hash + 1 == part.size()) return {part, 0};
    int index = 0;
    std::string_view digits = part.substr(hash + 1);
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // A '#' that is not followed by a number is part of the name.
    if (ec != std::errc() || p != digits.data() + digits.size() || index < 1) return {part, 0};
    return {part.substr(0, hash), index};
}

// An object the game has destroyed lives to the end of the frame, but no lookup finds it.
bool gone(const SceneObject& o) {
    // An object that is not an engine object has no destroy queue to ask, so it counts as present.
    auto* object = dynamic_cast<const engine::Object*>(&o);
    return object && object->destroyQueued();
}

struct Match {
    SceneObject* object;
    std::string path;  // with an index wherever siblings share the name, for messages
};

// Every object the path names, through every branch of same-named objects.
// An ambiguous path is refused rather than resolved to the first match: a
// check that silently reads the wrong one of two movers passes for nothing.
SceneObject* objectByName(const Scene& scene, std::string_view path, std::string& error) {
    // Holds the matches of the steps taken so far. Going one level at a time keeps each branch
    // alive until the last step, so a name shared by two parents is settled by which of them has
    // the rest of the path.
    std::vector<Match> level;
    bool first = true;
    std::string missing;  // the step that found nothing, for the message
    std::string_view rest = path;
    while (true) {
        std::size_t slash = rest.find('/');
        NameStep step = nameStep(rest.substr(0, slash));
        std::vector<Match> next;
        // Handles the children of one parent. An index therefore counts within that parent:
        // "Panel/Row#2" under two Panels with two Rows each still yields two matches.
        auto consider = [&](const std::vector<SceneObject*>& candidates, const std::string& parentPath) {
            std::vector<SceneObject*> named;
            // Objects queued for destruction are dropped before numbering, so they neither match
            // nor shift the indices of their siblings.
            for (SceneObject* c : candidates)
                if (c->name() == step.name && !gone(*c)) named.push_back(c);
            auto label = [&](std::size_t i) {
                std::string l = std::string(step.name);
                // The label carries an index when siblings share the name or the script gave one,
                // so the paths listed in an ambiguity message can be typed back as they are.
                if (named.size() > 1 || step.index) l += "#" + std::to_string(i + 1);
                return parentPath.empty() ? l : parentPath + "/" + l;
            };
            if (step.index) {
                // Indices start at 1, so #3 among two matches falls through to the message. Only
                // the first shortfall is kept.
                if (static_cast<std::size_t>(step.index) <= named.size())
                    next.push_back({named[static_cast<std::size_t>(step.index - 1)], label(step.index - 1)});
                else if (missing.empty())
                    missing = (parentPath.empty() ? std::string("the screen") : parentPath) + " has " +
                              std::to_string(named.size()) + " object" + (named.size() == 1 ? "" : "s") + " named \"" +
                              std::string(step.name) + "\"";
                return;
            }
            for (std::size_t i = 0; i < named.size(); ++i) next.push_back({named[i], label(i)});
        };
        if (first) {
            consider(scene.roots(), "");
        } else {
            for (const Match& m : level) {
                std::vector<SceneObject*> children;
                for (int i = 0; i < m.object->childCount(); ++i) children.push_back(m.object->child(i));
                consider(children, m.path);
            }
        }
        // Replaced only after the loop above, which still reads the old level and its paths.
        level = std::move(next);
        first = false;
        // An empty level ends the search early, since no later step could match below it.
        if (level.empty() || slash == std::string_view::npos) break;
        // A trailing '/' leaves an empty last step, which matches only an object whose name is
        // empty.
        rest = rest.substr(slash + 1);
    }
    if (level.size() == 1) return level.front().object;
    if (level.empty()) {
        error = "no object at \"" + std::string(path) + "\"" + (missing.empty() ? "" : " (" + missing + ")");
        return nullptr;
    }
    error =
        "\"" + std::string(path) + "\" names " + std::to_string(level.size()) + " objects; say which with an index:";
    // At most eight candidates are listed, to keep the message short; the count before them is the
    // full one.
    for (std::size_t i = 0; i < level.size() && i < 8; ++i) error += " " + level[i].path;
    if (level.size() > 8) error += " ...";
    return nullptr;
}
}  // namespace

// An unknown class and a known class with no live instance get separate messages, so a typing
// error is not mistaken for a missing component.
Component* findLiveComponent(const Scene& scene, std::string_view typeName, std::string& error) {
    const ClassInfo* info = ClassRegistry::instance().byName(typeName);
    if (!info) {
        error = "no component type is named \"" + std::string(typeName) + "\"";
        return nullptr;
    }
    std::vector<Component*> all;
    scene.allComponents(all, false);
    std::vector<Component*> live;
    // The check for an object must come before the object is asked whether it is active. The class
    // test accepts subclasses, so a base class name can turn up several components and be refused.
    for (Component* c : all)
        if (c->enabled() && c->hasObject() && c->gameObject().activeInHierarchy() && info->isInstance(*c))
            live.push_back(c);
    if (live.size() == 1) return live.front();
    if (live.empty()) {
        error = "no live " + std::string(typeName) + " (enabled, on an active object)";
    } else {
        error = std::to_string(live.size()) + " live " + std::string(typeName) + " components, expected one:";
        for (Component* c : live) error += " " + describePlace(*c);
    }
    return nullptr;
}

// The target is known only as a lifetime, so it is tried as an object first and then as a
// component. Other kinds of value, a null reference and a component without an object all give
// null.
SceneObject* referencedObject(const TypeInfo& type, const void* address) {
    if ((type.kind != ValueKind::ObjectRef && type.kind != ValueKind::ComponentRef) || !type.getRef) return nullptr;
    Lifetime* target = type.getRef(address);
    if (!target) return nullptr;
    if (auto* o = dynamic_cast<SceneObject*>(target)) return o;
    if (auto* c = dynamic_cast<Component*>(target); c && c->hasObject()) return &c->gameObject();
    return nullptr;
}

// Takes one step per pass: ".CoinsPrice" after "[1]" is bound on the entry that the index
// selected. The slot is changed in place, so after a failure it stays at the last step that worked
// and must not be used as the result.
bool stepInto(FieldSlot& slot, std::string_view steps, std::string& error) {
    std::size_t i = 0;
    while (i < steps.size()) {
        if (steps[i] == '.') {
            std::size_t end = steps.find_first_of(".[", i + 1);
            std::string_view name = steps.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
            if (name.empty()) {
                error = "an empty field name in \"" + slot.path + "\"";
                return false;
            }
            // The position moves on before the step is bound, because each branch that succeeds
            // continues the loop directly.
            i = end == std::string_view::npos ? steps.size() : end;
            if (slot.type->kind == ValueKind::Record) {
                const FieldInfo* f = slot.type->record->ownField(name);
                if (!f) {
                    error = slot.type->name + " has no field \"" + std::string(name) + "\"";
                    return false;
                }
                // Only address and type move into the record. The slot keeps the component's
                // declared field and owner, so a write deep inside a record still runs that
                // component's hook.
                slot.address = f->address(slot.address);
                slot.type = f->type;
                continue;
            }
            if (int entry = floatEntry(*slot.type, name, 0, true); entry >= 0) {
                bindFloat(slot, entry);
                continue;
            }
            if (slot.type->kind == ValueKind::ComponentRef) {
                Lifetime* target = slot.type->getRef(slot.address);
                // The cast of a null target is null too, so an empty reference ends here with a
                // message instead of being followed.
                auto* c = dynamic_cast<Component*>(target);
                if (!c) {
                    error = "the reference before \"." + std::string(name) + "\" is null";
                    return false;
                }
                // Crossing a reference rebinds field and owner to the referenced component, so its
                // hook runs after a write, not that of the component the path began with.
                if (!bindStep(*c, name, slot, error)) return false;
                continue;
            }
            error =
                "\"." + std::string(name) + "\" steps into a " + slot.type->name +
                ", which has no fields (only records, component references, colours r g b a and vectors x y z have)";
            return false;
        }
        if (steps[i] == '[') {
            std::size_t close = steps.find(']', i);
            if (close == std::string_view::npos) {
                error = "a '[' without ']' in \"" + slot.path + "\"";
                return false;
            }
            std::string_view digits = steps.substr(i + 1, close - i - 1);
            std::size_t index = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // The whole text between the brackets must be a number that fits: "[]", "[-1]", "[1x]"
            // and an overflowing index are refused.
            if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty()) {
                error = "\"[" + std::string(digits) + "]\" is not a list index";
                return false;
            }
            i = close + 1;
            // Tried before the list check, so a colour takes [0] to [3]. Its [4] falls through and
            // is reported as indexing something that is not a list.
            if (int entry = floatEntry(*slot.type, {}, index, false); entry >= 0) {
                bindFloat(slot, entry);
                continue;
            }
            if (slot.type->kind != ValueKind::List) {
                error = "\"[" + std::string(digits) + "]\" indexes a " + slot.type->name + ", not a list";
                return false;
            }
            std::size_t n = slot.type->size(slot.address);
            // Checked before the entry's address is taken, so an empty list refuses even index 0.
            if (index >= n) {
                error = "index " + std::to_string(index) + " is outside the list of " + std::to_string(n) + " entries";
                return false;
            }
            slot.address = slot.type->at(slot.address, index);
            slot.type = slot.type->element;
            continue;
        }
        // Reached when a step starts with neither '.' nor '[', as the "x" in "[1]x".
        error = "unexpected \"" + std::string(steps.substr(i)) + "\" in \"" + slot.path + "\"";
        return false;
    }
    return true;
}

bool resolveField(const Scene& scene, std::string_view path, FieldSlot& out, std::string& error) {
    std::string_view type, rest;
    if (!splitType(path, type, rest, error)) return false;
    // Refuses "TYPE." and "TYPE[0]": the component itself is no list, so its first step must be a
    // named field.
    if (rest.size() < 2 || rest[0] != '.') {
        error = "\"" + std::string(path) + "\" names no field after the type";
        return false;
    }
    Component* c = findLiveComponent(scene, type, error);
    if (!c) return false;
    // Cleared only once the component is found, so an earlier failure leaves the caller's slot
    // untouched. The path is set before stepping because the messages quote it.
    out = {};
    out.path = std::string(path);
    std::size_t end = rest.find_first_of(".[", 1);
    // For ".Players[1]" the next separator is at 8, so seven characters from 1 give "Players", and
    // "[1]" is left for the steps that follow.
    std::string_view first = rest.substr(1, end == std::string_view::npos ? end : end - 1);
    if (!bindStep(*c, first, out, error)) return false;
    return stepInto(out, end == std::string_view::npos ? std::string_view{} : rest.substr(end), error);
}

SceneObject* resolveObject(const Scene& scene, std::string_view path, std::string& error) {
    if (!path.empty() && path[0] == '@') {
        FieldSlot slot;
        if (!resolveField(scene, path.substr(1), slot, error)) return nullptr;
        // The path must end on the reference itself; ending on a number or text is an error, told
        // apart from a reference that is merely empty.
        if (slot.type->kind != ValueKind::ObjectRef && slot.type->kind != ValueKind::ComponentRef) {
            error = std::string(path.substr(1)) + " is a " + slot.type->name + ", not a reference to an object";
            return nullptr;
        }
        SceneObject* o = referencedObject(*slot.type, slot.address);
        if (!o) error = std::string(path.substr(1)) + " refers to nothing (null or destroyed)";
        return o;
    }
    return objectByName(scene, path, error);
}

}  // namespace tools
