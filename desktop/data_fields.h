// Reading the declared fields of data components by name.
//
// The window host draws what screen data describes (meshes, cameras,
// lights, particles) without including the classes that declare them: it
// reads their fields through the same declarations the screen reader uses.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/reflect.h"

namespace desktop {

template <class T>
T fieldOr(Component& c, const char* name, T fallback) {
    BoundField f = bindField(c, name);
    if (!f) return fallback;
    if constexpr (std::is_same_v<T, std::string>) {
        if (f.field->type->kind == ValueKind::Text) return *static_cast<std::string*>(f.address);
        if (f.field->type->kind == ValueKind::Enum) {
            const std::string* n = f.field->type->enumInfo->nameOf(f.field->type->getEnum(f.address));
            return n ? *n : fallback;
        }
        return fallback;
    } else {
        if (f.field->type != &typeOf<T>()) return fallback;
        return *static_cast<T*>(f.address);
    }
}

// The registered class name of a component ("MeshRenderer"), or empty.
inline const std::string& classNameOf(const Component& c) {
    static const std::string none;
    const ClassInfo* cls = ClassRegistry::instance().of(c);
    return cls ? cls->name : none;
}

}  // namespace desktop
