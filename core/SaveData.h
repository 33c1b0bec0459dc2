// The progress object: the wallet, the unlock counters, the chosen vehicle
// and mode, all read from and written straight to the save store, and the
// two current-level indices that pass from level selection to the gameplay
// screen within one run of the app.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// A parameterless callback identified by its target object and operation, so
// that removing with a newly made callback for the same pair removes the
// earlier registration.
struct Callback {
    const void* target = nullptr;
    std::string operation;
    std::function<void()> fn;

    template <class T>
    static Callback of(T* target, void (T::*op)()) {
        return {target, identity(op), [target, op] { (target->*op)(); }};
    }
    bool sameAs(const Callback& o) const { return target == o.target && operation == o.operation; }

private:
    template <class M>
    static std::string identity(M op) {
        std::string id = typeid(M).name();
        const auto* bytes = reinterpret_cast<const unsigned char*>(&op);
        for (std::size_t i = 0; i < sizeof op; ++i) id += static_cast<char>(bytes[i]);
        return id;
    }
};

// A notification list. Registration replaces the immutable list with a new
// one by compare-and-swap, so a registration never loses a concurrent one;
// a notification runs over the list as it was when it began.
class CallbackList {
public:
    CallbackList() : list_(std::make_shared<const std::vector<Callback>>()) {}
    void add(Callback cb);
    // Removes the registration of the same target and operation; nothing when there is none.
    void remove(const Callback& cb);
    void invoke() const;
    std::size_t size() const { return list_.load()->size(); }
    void clear() { list_.store(std::make_shared<const std::vector<Callback>>()); }

    CallbackList& operator+=(Callback cb) {
        add(std::move(cb));
        return *this;
    }
    CallbackList& operator-=(const Callback& cb) {
        remove(cb);
        return *this;
    }

private:
    std::atomic<std::shared_ptr<const std::vector<Callback>>> list_;
};

class SaveData {
public:
    // The one progress object, made before the first screen uses it and never replaced.
    static SaveData* const instance;
    static SaveData* Instance() { return instance; }

    static CallbackList allCashUpdate;  // after every write of Coins
    static CallbackList allGemsUpdate;  // after every write of Gems

    // Zero-based indices of the level to load in mode 1 and mode 2; memory only.
    int CurrentLevel = 1;
    int CurrentLevelParkour = 1;

    int Coins() const;
    void setCoins(int value);
    int Gems() const;
    void setGems(int value);
    // Pay `amount` into a balance: one write, which stops at the int range
    // rather than wrapping (a huge reward never turns the balance negative).
    void addCoins(int amount) { setCoins(saturatedSum(Coins(), amount)); }
    void addGems(int amount) { setGems(saturatedSum(Gems(), amount)); }
    static int saturatedSum(int balance, int amount);
    int finalPlayer() const;
    void setFinalPlayer(int value);
    int Level() const;
    void setLevel(int value);
    int LevelChase() const;
    void setLevelChase(int value);
    int ModeID() const;
    void setModeID(int value);

    // A new process: both indices back to 1, no subscriber left.
    static void resetProcessState();
};
