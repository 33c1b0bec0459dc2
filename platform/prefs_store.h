// The persistent key-value store of the player's progress and settings.
#pragma once

#include <string>
#include <string_view>

// Int, float and text values under case-sensitive keys. A value read with
// another kind than it was written with reads as the default. Nothing ever
// deletes a key. Reads and writes are cheap enough for every frame: the
// store keeps its own cache and commits in the background.
class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    virtual int getInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual float getFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string getString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual bool hasKey(std::string_view key) const = 0;

    // The runtime calls this once at the end of every frame: the writes of a
    // frame are committed together or not at all.
    virtual void endFrame() {}
    // Commits and syncs everything pending before returning (app pause and quit).
    virtual void flush() {}
};
