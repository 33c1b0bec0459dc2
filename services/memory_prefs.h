// A save store that lives in memory only: for tests and throwaway runs.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "platform/prefs_store.h"

namespace services_impl {

using PrefValue = std::variant<int, float, std::string>;

// Holds one typed value per key, so setting a key again with another type replaces the old value.
// A getter returns its default for a missing key and also for a value of another type: after
// setInt("k", 3), getFloat("k", 1) gives 1.
class MemoryPrefs final : public PrefsStore {
public:
    int getInt(std::string_view key, int def = 0) const override { return get<int>(key, def); }
    float getFloat(std::string_view key, float def = 0) const override { return get<float>(key, def); }
    std::string getString(std::string_view key, std::string_view def = {}) const override {
        return get<std::string>(key, std::string(def));
    }
    void setInt(std::string_view key, int v) override { values_[std::string(key)] = v; }
    void setFloat(std::string_view key, float v) override { values_[std::string(key)] = v; }
    void setString(std::string_view key, std::string_view v) override { values_[std::string(key)] = std::string(v); }
    // Ignores the stored type, so it can be true while a getter still returns its default.
    bool hasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

    const std::map<std::string, PrefValue, std::less<>>& values() const { return values_; }

private:
    template <class T>
    T get(std::string_view key, T def) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        // get_if gives null on a type mismatch, where std::get would throw.
        if (const T* v = std::get_if<T>(&it->second)) return *v;
        return def;
    }
    std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace services_impl
