// Handles that can tell a live object from a destroyed one.
//
// Scene objects and components outlive neither their screen nor a destroy
// call, yet screen data, singletons, queued calls and pending callbacks all
// point at them. They do so through Ref<T>, which holds the target's life
// token and reads as null once the target is gone, instead of dangling.
#pragma once

#include <memory>

struct LifeToken {
    bool alive = true;
};

class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() { token_->alive = false; }

    bool alive() const { return token_->alive; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
    // Called by the runtime when the object is destroyed (before its memory goes).
    void markDead() { token_->alive = false; }

private:
    std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) token_ = static_cast<const Lifetime*>(target)->lifeToken();
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    // The target, or null when it was never set or has been destroyed.
    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // True when a target was set, even if it has died since.
    bool wasSet() const { return token_ != nullptr; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};
