// How scripts name the app's state: object paths from a screen root
// ("Canvas/PausePanel/Resume"), the one live component of a class
// ("GameController"), and fields reached from it, where `.NAME` steps into a
// record or a referenced component and `[i]` into a list
// ("PlayerSelection.Players[1].CoinsPrice", "LevelSelection.LevelButtons[3].interactable").
// An object path may also be `@TYPE.FIELD...`: the object that field refers to.
#pragma once

#include <string>
#include <string_view>

#include "platform/reflect.h"

class Component;
class Scene;
class SceneObject;

namespace tools {

// The one live component (enabled, on an object active in the hierarchy) of
// the named class or a subclass; null with `error` set when the class is
// unknown, or there is none, or more than one.
Component* findLiveComponent(const Scene& scene, std::string_view typeName, std::string& error);

// A value inside the app's state, reached by a field path.
struct FieldSlot {
    const TypeInfo* type = nullptr;
    void* address = nullptr;
    // The declared field bound last on the way and its owner, whose `changed`
    // hook runs after a write (a widget redraws or clamps).
    const FieldInfo* field = nullptr;
    void* owner = nullptr;
    std::string path;  // as written, for messages
};

// "TYPE.FIELD[.NAME|[i]]...": false with `error` naming the step that fails.
bool resolveField(const Scene& scene, std::string_view path, FieldSlot& out, std::string& error);

// Steps from a value that is already bound: ".NAME" and "[i]" steps only.
bool stepInto(FieldSlot& slot, std::string_view steps, std::string& error);

// "Canvas/Panel/Button" or "@TYPE.FIELD...": null with `error` set when
// nothing is there, or when the path names several objects. "Mover#2" is the
// second of the siblings named Mover (from 1, in hierarchy order); a path
// that fits several objects without an index is refused, and the message
// lists them with the indices that tell them apart.
SceneObject* resolveObject(const Scene& scene, std::string_view path, std::string& error);

// The object a reference value points at (a component's object for a component reference), or null.
SceneObject* referencedObject(const TypeInfo& type, const void* address);

}  // namespace tools
