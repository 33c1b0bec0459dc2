// Declarations of components and records for screen data.
//
// Each component type declares its fields and bindable methods once, in a
// static `declare` function beside its class:
//
//   class Respawner : public Component {
//   public:
//       Ref<SceneObject> Sp;
//       void Respawn();
//       static void declare(ClassDecl<Respawner>& d) {
//           d.field("Sp", &Respawner::Sp).method("Respawn", &Respawner::Respawn);
//       }
//   };
//   THROTTLE_COMPONENT(Respawner)   // in the .cpp
//
// The screen-data reader, the headless runner's `call`, `set` and
// `expect field`, the scheduler's named calls and every error message read
// these declarations; nothing else lists a component's fields.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/lifetime.h"
#include "platform/math.h"
#include "platform/task.h"

class Component;
class SceneObject;

enum class ValueKind {
    Bool,
    Int,
    Float,
    Text,
    Enum,
    Vector2,
    Vector3,
    Quaternion,
    Color,
    ObjectRef,     // Ref<SceneObject>
    ComponentRef,  // Ref<T> for a component type T
    Record,        // a plain struct with its own declaration
    List,          // std::vector of any of these
    Event,         // SceneEvent: calls wired in screen data
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> members;

    const std::string* nameOf(int value) const;
    std::optional<int> valueOf(std::string_view member) const;
};

struct RecordInfo;
struct ClassInfo;

// What a field holds, and how to reach into it without knowing its C++ type.
struct TypeInfo {
    ValueKind kind{};
    std::string name;  // for messages: "int", "Level_Data", "list of Level_Data"
    const EnumInfo* enumInfo = nullptr;
    const RecordInfo* record = nullptr;
    const TypeInfo* element = nullptr;       // List
    std::type_index refType = typeid(void);  // ComponentRef: the C++ type referred to
    void (*copy)(void* dst, const void* src) = nullptr;
    std::size_t (*size)(const void* list) = nullptr;
    void (*resize)(void* list, std::size_t n) = nullptr;
    void* (*at)(void* list, std::size_t i) = nullptr;
    int (*getEnum)(const void* value) = nullptr;
    void (*setEnum)(void* value, int v) = nullptr;
    // ObjectRef and ComponentRef: the live target (or null), and assignment,
    // which refuses a target of the wrong type by returning false.
    Lifetime* (*getRef)(const void* value) = nullptr;
    bool (*setRef)(void* value, Lifetime* target) = nullptr;
};

struct FieldInfo {
    std::string name;
    const TypeInfo* type = nullptr;
    std::function<void*(void* owner)> address;
    // Run after screen data or the runner wrote the field, so a widget can
    // clamp or redraw; may be empty.
    std::function<void(void* owner)> changed;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* ownField(std::string_view n) const;
};

enum class ArgKind { None, Int, Float, Bool, Text, Object };
const char* argKindName(ArgKind k);

struct CallArg {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string text;
    Ref<SceneObject> object;

    static CallArg none() { return {}; }
    static CallArg ofInt(int v) {
        CallArg a;
        a.kind = ArgKind::Int;
        a.i = v;
        return a;
    }
    static CallArg ofFloat(float v) {
        CallArg a;
        a.kind = ArgKind::Float;
        a.f = v;
        return a;
    }
    static CallArg ofBool(bool v) {
        CallArg a;
        a.kind = ArgKind::Bool;
        a.b = v;
        return a;
    }
    static CallArg ofText(std::string v) {
        CallArg a;
        a.kind = ArgKind::Text;
        a.text = std::move(v);
        return a;
    }
    static CallArg ofObject(SceneObject* v);
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    bool isTask = false;  // returns a Task: started with startTask(name)
    std::function<void(Component&, const CallArg&)> invoke;
    std::function<Task(Component&)> start;
};

// What a component found wrong with the data it was given, checked once
// the whole screen is read: the field and what was expected of it.
struct DataProblem {
    std::string field;
    std::string expected;
};
using DataProblems = std::vector<DataProblem>;

struct ClassInfo : RecordInfo {
    std::type_index type = typeid(void);
    std::optional<std::type_index> baseType;
    bool abstract = false;
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;  // this class or a subclass
    std::function<void*(Component&)> self;             // the component as this class, for field addresses
    std::vector<MethodInfo> methods;
    // Load-time checks beyond the field kinds (a list that must have three
    // entries); may be empty. Run by the screen reader and check-content.
    std::function<void(const Component&, DataProblems&)> validate;
    // Whether the class has its own onPhysicsStep, onFrame, onLateFrame, any of
    // the trigger calls: the runtime calls only those that do.
    bool runsStep = true, runsFrame = true, runsLateFrame = true, runsTrigger = true;

    const ClassInfo* base() const;
    // Field or method of this class or of a base class.
    const FieldInfo* findField(std::string_view n, const ClassInfo** declaredIn = nullptr) const;
    const MethodInfo* findMethod(std::string_view n) const;
    // All fields, base classes first.
    std::vector<std::pair<const ClassInfo*, const FieldInfo*>> allFields() const;
};

class ClassRegistry {
public:
    static ClassRegistry& instance();
    void add(std::unique_ptr<ClassInfo> info);
    const ClassInfo* byName(std::string_view name) const;
    const ClassInfo* byType(std::type_index type) const;
    // The declaration of a component's own (most derived) class, or null when unregistered.
    const ClassInfo* of(const Component& c) const;
    std::vector<const ClassInfo*> all() const;

private:
    std::vector<std::unique_ptr<ClassInfo>> classes_;
};

// Address of a declared field of a live component, found by name on its
// class or a base; null when the class has no such field.
struct BoundField {
    const FieldInfo* field = nullptr;
    void* address = nullptr;
    void* owner = nullptr;
    explicit operator bool() const { return field != nullptr; }
};
BoundField bindField(Component& c, std::string_view name);

// Calls a declared method by name; false when there is none or the argument kind differs.
bool callMethod(Component& c, std::string_view name, const CallArg& arg);

// ---------------------------------------------------------------------------
// Type descriptions.

template <class T>
struct TypeOf {
    static_assert(sizeof(T) == 0,
                  "this field type cannot be declared for screen data: use bool, int, float, std::string, an "
                  "enum with enumInfo(), Vector2/3, Quaternion, Color, Ref<SceneObject>, Ref<Component type>, "
                  "a record with declare(), SceneEvent, or std::vector of these");
};

template <class T>
const TypeInfo& typeOf() {
    return TypeOf<T>::get();
}

template <class T>
class RecordDecl;
template <class T>
class ClassDecl;

namespace reflect_detail {
template <class T>
TypeInfo plain(ValueKind k, const char* name) {
    TypeInfo t;
    t.kind = k;
    t.name = name;
    t.copy = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
    return t;
}
}  // namespace reflect_detail

#define THROTTLE_PLAIN_TYPE(T, KIND, NAME)                                             \
    template <>                                                                        \
    struct TypeOf<T> {                                                                 \
        static const TypeInfo& get() {                                                 \
            static const TypeInfo t = reflect_detail::plain<T>(ValueKind::KIND, NAME); \
            return t;                                                                  \
        }                                                                              \
    };
THROTTLE_PLAIN_TYPE(bool, Bool, "bool")
THROTTLE_PLAIN_TYPE(int, Int, "int")
THROTTLE_PLAIN_TYPE(float, Float, "float")
THROTTLE_PLAIN_TYPE(std::string, Text, "text")
THROTTLE_PLAIN_TYPE(Vector2, Vector2, "vector2")
THROTTLE_PLAIN_TYPE(Vector3, Vector3, "vector3")
THROTTLE_PLAIN_TYPE(Quaternion, Quaternion, "quaternion")
THROTTLE_PLAIN_TYPE(Color, Color, "colour")
#undef THROTTLE_PLAIN_TYPE

// Enums: declare `const EnumInfo& enumInfo(E);` beside the enum (found by
// argument-dependent lookup) and define it with makeEnumInfo.
template <class E>
EnumInfo makeEnumInfo(std::string name, std::initializer_list<std::pair<const char*, E>> members) {
    EnumInfo info;
    info.name = std::move(name);
    for (auto& [n, v] : members) info.members.emplace_back(n, static_cast<int>(v));
    return info;
}

template <class E>
requires std::is_enum_v<E>
struct TypeOf<E> {
    static const TypeInfo& get() {
        static const TypeInfo t = [] {
            const EnumInfo& e = enumInfo(E{});
            TypeInfo r = reflect_detail::plain<E>(ValueKind::Enum, e.name.c_str());
            r.enumInfo = &e;
            r.getEnum = [](const void* v) { return static_cast<int>(*static_cast<const E*>(v)); };
            r.setEnum = [](void* v, int x) { *static_cast<E*>(v) = static_cast<E>(x); };
            return r;
        }();
        return t;
    }
};

template <class T>
struct TypeOf<std::vector<T>> {
    static const TypeInfo& get() {
        static const TypeInfo t = [] {
            using V = std::vector<T>;
            const TypeInfo& e = typeOf<T>();
            TypeInfo r;
            r.kind = ValueKind::List;
            r.name = "list of " + e.name;
            r.element = &e;
            r.copy = [](void* d, const void* s) { *static_cast<V*>(d) = *static_cast<const V*>(s); };
            r.size = [](const void* l) { return static_cast<const V*>(l)->size(); };
            r.resize = [](void* l, std::size_t n) { static_cast<V*>(l)->resize(n); };
            r.at = [](void* l, std::size_t i) -> void* { return &(*static_cast<V*>(l))[i]; };
            return r;
        }();
        return t;
    }
};

// Records: plain structs with `static void declare(RecordDecl<T>&)`, which
// starts with d.named("Level_Data").
template <class T>
requires requires(RecordDecl<T>& d) { T::declare(d); }
struct TypeOf<T> {
    static const TypeInfo& get() {
        static RecordInfo info;
        static const TypeInfo t = [] {
            info.name = "record";
            RecordDecl<T> d(info);
            T::declare(d);
            TypeInfo r = reflect_detail::plain<T>(ValueKind::Record, info.name.c_str());
            r.record = &info;
            return r;
        }();
        return t;
    }
};

template <class T>
struct TypeOf<Ref<T>> {
    static const TypeInfo& get() {
        static const TypeInfo t = [] {
            using R = Ref<T>;
            TypeInfo r = reflect_detail::plain<R>(
                std::is_same_v<T, SceneObject> ? ValueKind::ObjectRef : ValueKind::ComponentRef,
                std::is_same_v<T, SceneObject> ? "object" : "component");
            r.refType = typeid(T);
            r.getRef = [](const void* v) -> Lifetime* { return static_cast<const R*>(v)->get(); };
            r.setRef = [](void* v, Lifetime* target) {
                if (!target) {
                    static_cast<R*>(v)->reset();
                    return true;
                }
                T* typed = dynamic_cast<T*>(target);
                if (!typed) return false;
                *static_cast<R*>(v) = R(typed);
                return true;
            };
            return r;
        }();
        return t;
    }
};

template <class T>
class RecordDecl {
public:
    explicit RecordDecl(RecordInfo& info) : info_(info) {}

    // The record's name in messages and screen data (a component's is its class name).
    RecordDecl& named(std::string name) {
        info_.name = std::move(name);
        return *this;
    }

    template <class M>
    RecordDecl& field(std::string name, M T::*member) {
        info_.fields.push_back(
            {std::move(name), &typeOf<M>(), [member](void* o) -> void* { return &(static_cast<T*>(o)->*member); }, {}});
        return *this;
    }
    // A field whose owner must react when data or the runner writes it.
    template <class M>
    RecordDecl& field(std::string name, M T::*member, void (T::*changed)()) {
        field(std::move(name), member);
        info_.fields.back().changed = [changed](void* o) { (static_cast<T*>(o)->*changed)(); };
        return *this;
    }

protected:
    RecordInfo& info_;
};
