// The base of every component, with its lifecycle hooks, and the class
// declaration builder for components.
//
// Lifecycle of a component on its object, in this order:
//   onCreate   once, when its object is first active in the hierarchy (for a
//              screen: every component of the screen is created before any is enabled)
//   onEnable   each time it becomes enabled on an active object
//   onStart    once, before its first physics step or frame
//   onPhysicsStep, onFrame, onLateFrame   while enabled and active
//   onDisable  when it is disabled or its object is hidden
//   onDestroy  when its object is destroyed (at the end of the frame)
// Trigger contacts come after each physics step, to the components of both
// objects, never from inside the solver.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/lifetime.h"
#include "platform/reflect.h"
#include "platform/task.h"

class SceneObject;

class Component : public Lifetime {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& gameObject() const { return *rt_.object; }
    bool hasObject() const { return rt_.object != nullptr; }
    const std::string& objectName() const;

    bool enabled() const { return rt_.enabled; }
    // Enabling runs onEnable (and later onStart) when the object is active.
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(SceneObject& other) { (void)other; }
    virtual void onTriggerStay(SceneObject& other) { (void)other; }
    virtual void onTriggerExit(SceneObject& other) { (void)other; }
    virtual void onAppPause(bool paused) { (void)paused; }
    virtual void onAppQuit() {}

    // Timed calls of a declared no-argument method, in scaled game time.
    // They end when the object is destroyed.
    void invoke(std::string_view method, float delaySeconds);
    void invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
    void cancelInvoke();
    void cancelInvoke(std::string_view method);
    bool isInvoking(std::string_view method) const;

    // Sequenced tasks owned by this component; the first step runs at once.
    void startTask(Task task);
    // Starts a declared task method by name (ClassDecl::task).
    void startTask(std::string_view taskMethod);
    void stopTasks();

    template <class T>
    T* getComponent() const;

    // Book-keeping of the runtime; the game's rules never touch it.
    struct RuntimeState {
        SceneObject* object = nullptr;
        bool enabled = true;
        bool created = false;
        bool started = false;
        bool enableSent = false;    // onEnable delivered and onDisable not yet
        std::uint8_t hooks = 0xFF;  // which calls the class has, as the runtime found them; 0xFF: not looked up
    };
    RuntimeState& runtimeState() { return rt_; }

private:
    RuntimeState rt_;
};

template <class T>
class ClassDecl : public RecordDecl<T> {
public:
    explicit ClassDecl(ClassInfo& info) : RecordDecl<T>(info), cls_(info) {}

    // Inherit the declared fields and methods of a registered base class.
    template <class B>
    ClassDecl& base() {
        static_assert(std::is_base_of_v<B, T>);
        cls_.baseType = typeid(B);
        return *this;
    }
    template <class M>
    ClassDecl& field(std::string name, M T::*member) {
        RecordDecl<T>::field(std::move(name), member);
        return *this;
    }
    template <class M>
    ClassDecl& field(std::string name, M T::*member, void (T::*changed)()) {
        RecordDecl<T>::field(std::move(name), member, changed);
        return *this;
    }

    ClassDecl& method(std::string name, void (T::*fn)()) {
        return add(std::move(name), ArgKind::None, [fn](Component& c, const CallArg&) { (self(c).*fn)(); });
    }
    ClassDecl& method(std::string name, void (T::*fn)(int)) {
        return add(std::move(name), ArgKind::Int, [fn](Component& c, const CallArg& a) { (self(c).*fn)(a.i); });
    }
    ClassDecl& method(std::string name, void (T::*fn)(float)) {
        return add(std::move(name), ArgKind::Float, [fn](Component& c, const CallArg& a) { (self(c).*fn)(a.f); });
    }
    ClassDecl& method(std::string name, void (T::*fn)(bool)) {
        return add(std::move(name), ArgKind::Bool, [fn](Component& c, const CallArg& a) { (self(c).*fn)(a.b); });
    }
    ClassDecl& method(std::string name, void (T::*fn)(std::string)) {
        return add(std::move(name), ArgKind::Text, [fn](Component& c, const CallArg& a) { (self(c).*fn)(a.text); });
    }
    ClassDecl& method(std::string name, void (T::*fn)(const std::string&)) {
        return add(std::move(name), ArgKind::Text, [fn](Component& c, const CallArg& a) { (self(c).*fn)(a.text); });
    }
    ClassDecl& method(std::string name, void (T::*fn)(SceneObject*)) {
        return add(std::move(name), ArgKind::Object,
                   [fn](Component& c, const CallArg& a) { (self(c).*fn)(a.object.get()); });
    }
    // A check of the loaded data: `check` adds a problem for each field that
    // is unusable (a list of the wrong length, a name that must be a number).
    ClassDecl& validate(void (T::*check)(DataProblems&) const) {
        cls_.validate = [check](const Component& c, DataProblems& out) { (static_cast<const T&>(c).*check)(out); };
        return *this;
    }
    // A coroutine method, started by name with Component::startTask.
    ClassDecl& task(std::string name, Task (T::*fn)()) {
        MethodInfo m;
        m.name = std::move(name);
        m.isTask = true;
        m.start = [fn](Component& c) { return (self(c).*fn)(); };
        m.invoke = [fn](Component& c, const CallArg&) { c.startTask((self(c).*fn)()); };
        cls_.methods.push_back(std::move(m));
        return *this;
    }

private:
    static T& self(Component& c) { return static_cast<T&>(c); }
    ClassDecl& add(std::string name, ArgKind k, std::function<void(Component&, const CallArg&)> f) {
        cls_.methods.push_back({std::move(name), k, false, std::move(f), {}});
        return *this;
    }
    ClassInfo& cls_;
};

// Builds and registers the declaration of component class T under `name`.
template <class T>
bool registerComponent(const char* name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto info = std::make_unique<ClassInfo>();
    info->name = name;
    info->type = typeid(T);
    info->abstract = std::is_abstract_v<T>;
    if constexpr (!std::is_abstract_v<T>) info->create = [] { return std::unique_ptr<Component>(new T()); };
    info->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    info->self = [](Component& c) -> void* { return static_cast<T*>(&c); };
    using Hook = void (Component::*)();
    info->runsStep = !std::is_same_v<decltype(&T::onPhysicsStep), Hook>;
    info->runsFrame = !std::is_same_v<decltype(&T::onFrame), Hook>;
    info->runsLateFrame = !std::is_same_v<decltype(&T::onLateFrame), Hook>;
    using TriggerHook = void (Component::*)(SceneObject&);
    info->runsTrigger = !std::is_same_v<decltype(&T::onTriggerEnter), TriggerHook> ||
                        !std::is_same_v<decltype(&T::onTriggerStay), TriggerHook> ||
                        !std::is_same_v<decltype(&T::onTriggerExit), TriggerHook>;
    ClassDecl<T> d(*info);
    if constexpr (requires { T::declare(d); }) T::declare(d);
    ClassRegistry::instance().add(std::move(info));
    return true;
}

// Place once in the component's .cpp, at namespace scope.
#define THROTTLE_COMPONENT(T) [[maybe_unused]] static const bool throttle_registered_##T = registerComponent<T>(#T);

// The registered declaration of a component class.
template <class T>
const ClassInfo& classInfo() {
    const ClassInfo* c = ClassRegistry::instance().byType(typeid(T));
    return *c;
}
