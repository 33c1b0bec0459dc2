// Small steps every front-end screen repeats: showing an object that screen
// data may have left unset, reaching a list entry by an id that may be out
// of range, and writing an error line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/debug_log.h"
#include "platform/lifetime.h"
#include "platform/scene_object.h"
#include "platform/services.h"

// Shows or hides the object a widget sits on.
template <class T>
void setShown(const Ref<T>& widget, bool shown) {
    if (T* w = widget.get()) w->gameObject().setActive(shown);
}

// The entry `id` of a list, or null with an error line naming `what` when
// the id is outside the list.
template <class T>
T* entryAt(std::vector<T>& list, int id, std::string_view what) {
    if (id >= 0 && static_cast<std::size_t>(id) < list.size()) return &list[static_cast<std::size_t>(id)];
    logError(std::string(what) + ": id " + std::to_string(id) + " is outside the list of " +
             std::to_string(list.size()));
    return nullptr;
}

// Shows or hides entry `id` of a list of objects; an id outside the list logs an error.
inline void setShownAt(std::vector<Ref<SceneObject>>& list, int id, bool shown, std::string_view what) {
    if (Ref<SceneObject>* o = entryAt(list, id, what)) setShown(*o, shown);
}

// A problem for a list field that must have exactly `count` entries.
inline void expectCount(DataProblems& out, std::string_view field, std::size_t size, std::size_t count) {
    if (size != count)
        out.push_back({std::string(field), std::to_string(count) + " entries (has " + std::to_string(size) + ")"});
}
