// The screen registry and loader.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene_loader.h"

namespace engine {

class World;
class Object;

// Makes a screen's objects in the world, without lifecycle calls, and
// returns its roots; on bad data returns false with a message and makes nothing.
using ScreenBuilder = std::function<bool(World& world, std::vector<Object*>& roots, std::string& error)>;

class ScreenLoader final : public SceneLoader {
public:
    // Frames an asynchronous load takes to reach 0.9 (the screen is ready).
    static constexpr int kAsyncFrames = 3;

    explicit ScreenLoader(World& world) : world_(world) {}

    void registerScreen(const std::string& name, ScreenBuilder builder);
    bool hasScreen(const std::string& name) const { return builders_.count(name) > 0; }
    std::vector<std::string> screenNames() const;
    void clearRegistry() { builders_.clear(); }

    void loadScene(std::string_view name) override;
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name) override;
    std::string activeSceneName() const override { return active_; }
    // Screens switched to so far: a screen loaded again (a retry) counts anew.
    std::uint64_t loads() const { return loads_; }

    // Replaces the current screen now; false (and the error logged) when the
    // name is unknown or its data is bad, in which case the current screen stays.
    bool switchTo(const std::string& name);
    // Applies the loads requested during the frame; the runtime calls it at the end of each frame.
    void endOfFrame();
    void reset();

private:
    class Async;
    World& world_;
    std::map<std::string, ScreenBuilder> builders_;
    std::string active_;
    std::string pending_;
    std::uint64_t loads_ = 0;
    std::vector<std::shared_ptr<Async>> async_;
};

}  // namespace engine
