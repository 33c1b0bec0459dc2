// Editor-wired callback lists: calls of component methods set in screen data.
#pragma once

#include <string>
#include <vector>

#include "platform/lifetime.h"
#include "platform/reflect.h"

class Component;

class SceneEvent {
public:
    struct Call {
        Ref<Component> target;
        std::string method;
        CallArg arg;           // the argument set in screen data
        bool dynamic = false;  // takes the invoker's argument instead (a slider's value)
    };

    void add(Call call) { calls_.push_back(std::move(call)); }
    void clear() { calls_.clear(); }
    const std::vector<Call>& calls() const { return calls_; }
    // For the runtime's copy of an object tree, which points targets into the copy.
    std::vector<Call>& mutableCalls() { return calls_; }
    bool empty() const { return calls_.empty(); }

    // Calls every wired method in order; a call whose target is gone is skipped.
    void invoke() const;
    // The same, passing `dynamicArg` to the calls marked dynamic.
    void invoke(const CallArg& dynamicArg) const;

private:
    std::vector<Call> calls_;
};

template <>
struct TypeOf<SceneEvent> {
    static const TypeInfo& get() {
        static const TypeInfo t = [] {
            TypeInfo r = reflect_detail::plain<SceneEvent>(ValueKind::Event, "event");
            return r;
        }();
        return t;
    }
};
