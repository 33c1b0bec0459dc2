// A no-argument callback bound to a method of a component. It may be held
// after the call that took it returns; once the component is destroyed,
// calling it does nothing.
#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/lifetime.h"

class BoundCall {
public:
    BoundCall() = default;
    template <class T>
    BoundCall(T* target, void (T::*method)())
        : target_(target), call_([method](Component& c) { (static_cast<T&>(c).*method)(); }) {}

    void operator()() const {
        if (Component* c = target_.get(); c && call_) call_(*c);
    }
    explicit operator bool() const { return static_cast<bool>(target_) && static_cast<bool>(call_); }
    Component* target() const { return target_.get(); }

private:
    Ref<Component> target_;
    std::function<void(Component&)> call_;
};

// Run when the player has earned a reward; it grants the reward.
using RewardUserDelegate = BoundCall;
// Run when an interstitial moment is over; it continues the caller's flow.
using AfterLoading = BoundCall;
