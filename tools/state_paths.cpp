/*
 * Turns a written path into a typed address inside a running scene. resolveField cuts off the type
 * name, finds the single live component of it, binds the first field, and hands the remaining text
 * to stepInto, which moves the slot's type and address forward one step at a time. resolveObject
 * either asks the scene directly or, after a leading '@', resolves a field and follows the
 * reference it holds. A slot holds raw pointers, so it must be used before the component, or a
 * list on the way, can be destroyed or reallocated.
 */
#include "tools/state_paths.h"

#include <charconv>
#include <vector>

#include "platform/component.h"
#include "platform/scene_object.h"

namespace tools {
namespace {
std::string describePlace(const Component& c) {
    const ClassInfo* info = ClassRegistry::instance().of(c);
    return (c.hasObject() ? c.gameObject().path() : std::string("(no object)")) + ":" +
           (info ? info->name : std::string("?"));
}

// The type name and the remaining steps of "TYPE.FIELD...": TYPE ends at the first '.' or '['.
bool splitType(std::string_view path, std::string_view& type, std::string_view& rest, std::string& error) {
    // The separator stays at the front of `rest`, because the later steps are told apart by it:
    // "PlayerSelection.Players[1]" splits into "PlayerSelection" and ".Players[1]". Both views
    // point into the caller's text and own nothing.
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
        const ClassInfo* info = ClassRegistry::instance().of(c);
        error = (info ? info->name : std::string("the component")) + " has no field \"" + std::string(name) + "\"";
        if (info) {
            error += " (fields:";
            for (auto& [cls, f] : info->allFields()) error += " " + f->name;
            error += ")";
        }
        return false;
    }
    // The path is left alone, so messages still quote what was written. When the step goes through
    // a reference, field and owner now belong to the referenced component, and a write runs that
    // component's hook rather than the first one's.
    slot.type = b.field->type;
    slot.address = b.address;
    slot.field = b.field;
    slot.owner = b.owner;
    return true;
}
// The float at `index` of a colour (r g b a) or vector (x y z), or -1 when the value has no such entry.
int floatEntry(const TypeInfo& t, std::string_view name, std::size_t index, bool byName) {
    // The string gives both the accepted letters and the number of entries: 'b' of a colour is 2,
    // and index 3 is valid for a colour but gives -1 for a Vector3.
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
    // The offset counts floats, which relies on the colour and vector types storing their entries
    // side by side in the order floatEntry names them. With the type now float, any further step
    // is refused.
    slot.address = static_cast<float*>(slot.address) + entry;
    slot.type = &typeOf<float>();
}
}  // namespace

Component* findLiveComponent(const Scene& scene, std::string_view typeName, std::string& error) {
    const ClassInfo* info = ClassRegistry::instance().byName(typeName);
    if (!info) {
        error = "no component type is named \"" + std::string(typeName) + "\"";
        return nullptr;
    }
    std::vector<Component*> all;
    scene.allComponents(all, false);
    std::vector<Component*> live;
    // hasObject() is tested before gameObject() is used, so a component without an object is
    // dropped first.
    for (Component* c : all)
        if (c->enabled() && c->hasObject() && c->gameObject().activeInHierarchy() && info->isInstance(*c))
            live.push_back(c);
    // Taking the first of several would make the result depend on the order of the scene's list,
    // so more than one is an error that gives the place of each.
    if (live.size() == 1) return live.front();
    if (live.empty()) {
        error = "no live " + std::string(typeName) + " (enabled, on an active object)";
    } else {
        error = std::to_string(live.size()) + " live " + std::string(typeName) + " components, expected one:";
        for (Component* c : live) error += " " + describePlace(*c);
    }
    return nullptr;
}

SceneObject* referencedObject(const TypeInfo& type, const void* address) {
    if ((type.kind != ValueKind::ObjectRef && type.kind != ValueKind::ComponentRef) || !type.getRef) return nullptr;
    Lifetime* target = type.getRef(address);
    if (!target) return nullptr;
    if (auto* o = dynamic_cast<SceneObject*>(target)) return o;
    // A component that has no object gives null, just as an empty reference does.
    if (auto* c = dynamic_cast<Component*>(target); c && c->hasObject()) return &c->gameObject();
    return nullptr;
}

bool stepInto(FieldSlot& slot, std::string_view steps, std::string& error) {
    // `i` stands on the '.' or '[' of the next step at the top of each round. The slot is changed
    // in place, so after a failure it may be left part of the way along; empty `steps` succeed and
    // leave it as it was.
    std::size_t i = 0;
    while (i < steps.size()) {
        if (steps[i] == '.') {
            std::size_t end = steps.find_first_of(".[", i + 1);
            // For ".ab[0]" with i at 0, end is 3 and the length is 3 - 0 - 1 = 2, giving "ab".
            // Without a further separator, npos is passed on as the length and takes the rest.
            std::string_view name = steps.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
            if (name.empty()) {
                error = "an empty field name in \"" + slot.path + "\"";
                return false;
            }
            i = end == std::string_view::npos ? steps.size() : end;
            if (slot.type->kind == ValueKind::Record) {
                const FieldInfo* f = slot.type->record->ownField(name);
                if (!f) {
                    error = slot.type->name + " has no field \"" + std::string(name) + "\"";
                    return false;
                }
                // Field and owner are not touched here, so a write to a record's member still runs
                // the hook of the component field that contains the record.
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
                // The cast of a null pointer is null, so an empty reference ends in the same
                // error.
                auto* c = dynamic_cast<Component*>(target);
                if (!c) {
                    error = "the reference before \"." + std::string(name) + "\" is null";
                    return false;
                }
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
            // The number must fill the brackets: "[1x]" stops early, "[-1]" does not parse as
            // unsigned, and an oversized number sets ec.
            if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty()) {
                error = "\"[" + std::string(digits) + "]\" is not a list index";
                return false;
            }
            i = close + 1;
            if (int entry = floatEntry(*slot.type, {}, index, false); entry >= 0) {
                bindFloat(slot, entry);
                continue;
            }
            if (slot.type->kind != ValueKind::List) {
                error = "\"[" + std::string(digits) + "]\" indexes a " + slot.type->name + ", not a list";
                return false;
            }
            std::size_t n = slot.type->size(slot.address);
            if (index >= n) {
                error = "index " + std::to_string(index) + " is outside the list of " + std::to_string(n) + " entries";
                return false;
            }
            // The address has to be taken before the type is replaced, since at() belongs to the
            // list's type and not to its element's.
            slot.address = slot.type->at(slot.address, index);
            slot.type = slot.type->element;
            continue;
        }
        // Reached when text follows a ']' directly, as in "[1]x".
        error = "unexpected \"" + std::string(steps.substr(i)) + "\" in \"" + slot.path + "\"";
        return false;
    }
    return true;
}

bool resolveField(const Scene& scene, std::string_view path, FieldSlot& out, std::string& error) {
    std::string_view type, rest;
    if (!splitType(path, type, rest, error)) return false;
    // Refuses "Type." and "Type[0]": a component is not a list, so its first step has to be a
    // field name.
    if (rest.size() < 2 || rest[0] != '.') {
        error = "\"" + std::string(path) + "\" names no field after the type";
        return false;
    }
    Component* c = findLiveComponent(scene, type, error);
    if (!c) return false;
    // Clears whatever a reused slot held; errors before this point leave the caller's slot
    // unchanged.
    out = {};
    out.path = std::string(path);
    // The search starts at 1 to pass the leading '.'. In ".Players[1]" it finds 8, so the name is
    // the 7 characters "Players" and "[1]" goes to stepInto.
    std::size_t end = rest.find_first_of(".[", 1);
    std::string_view first = rest.substr(1, end == std::string_view::npos ? end : end - 1);
    if (!bindStep(*c, first, out, error)) return false;
    return stepInto(out, end == std::string_view::npos ? std::string_view{} : rest.substr(end), error);
}

SceneObject* resolveObject(const Scene& scene, std::string_view path, std::string& error) {
    if (!path.empty() && path[0] == '@') {
        FieldSlot slot;
        if (!resolveField(scene, path.substr(1), slot, error)) return nullptr;
        // Checked ahead of referencedObject, whose null would otherwise report a plain number as a
        // reference to nothing.
        if (slot.type->kind != ValueKind::ObjectRef && slot.type->kind != ValueKind::ComponentRef) {
            error = std::string(path.substr(1)) + " is a " + slot.type->name + ", not a reference to an object";
            return nullptr;
        }
        SceneObject* o = referencedObject(*slot.type, slot.address);
        if (!o) error = std::string(path.substr(1)) + " refers to nothing (null or destroyed)";
        return o;
    }
    SceneObject* o = scene.find(path);
    if (!o) error = "no object at \"" + std::string(path) + "\"";
    return o;
}

}  // namespace tools
