/*
 * Keeps a table of named screen builders and replaces the world's current screen with a newly
 * built one. Load requests are only recorded; endOfFrame carries them out through switchTo, a
 * direct request ahead of asynchronous ones. The new objects are built first, then the old ones
 * destroyed, then the new ones activated.
 */
#include "engine/screens.h"

#include <algorithm>

#include "engine/world.h"
#include "platform/debug_log.h"
#include "platform/services.h"

namespace engine {

class ScreenLoader::Async final : public AsyncOperation {
public:
    explicit Async(std::string name) : name(std::move(name)) {}
    float progress() const override { return progress_; }
    bool isDone() const override { return done; }
    bool allowSceneActivation() const override { return allow_; }
    void setAllowSceneActivation(bool allow) override { allow_ = allow; }

    std::string name;
    int frames = 0;
    bool done = false;
    float progress_ = 0;
    bool allow_ = true;
};

void ScreenLoader::registerScreen(const std::string& name, ScreenBuilder builder) {
    builders_[name] = std::move(builder);
}

std::vector<std::string> ScreenLoader::screenNames() const {
    std::vector<std::string> out;
    for (auto& [n, b] : builders_) out.push_back(n);
    return out;
}

void ScreenLoader::loadScene(std::string_view name) { pending_ = std::string(name); }

std::shared_ptr<AsyncOperation> ScreenLoader::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<Async>(std::string(name));
    async_.push_back(op);
    return op;
}

bool ScreenLoader::switchTo(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        if (services().log) services().log->error("no screen is registered under the name \"" + name + "\"");
        return false;
    }
    // Build beside the current screen first, so that bad data leaves it standing.
    std::vector<Object*> before = world_.screenRoots();
    std::vector<Object*> roots;
    std::string error;
    bool ok = it->second(world_, roots, error);
    std::vector<Object*> made;
    // Comparing with the earlier roots, not trusting the builder's list, also catches whatever a
    // failed build left behind.
    for (Object* r : world_.screenRoots())
        if (std::find(before.begin(), before.end(), r) == before.end()) made.push_back(r);
    if (!ok) {
        if (services().log) services().log->error(error);
        world_.destroyObjects(made);
        return false;
    }
    // Old objects get their last callbacks while active_ still names their screen; new ones get
    // their first with active_ and loads_ already updated.
    world_.destroyObjects(before);
    active_ = name;
    ++loads_;
    world_.activateBuilt(roots);
    return true;
}

void ScreenLoader::endOfFrame() {
    if (!pending_.empty()) {
        std::string name;
        // Emptied before the switch, so a loadScene from a callback during it stays pending for
        // the next call.
        name.swap(pending_);
        switchTo(name);
        // A direct load replaces whatever asynchronous load was under way.
        for (auto& a : async_) a->done = true;
        async_.clear();
        return;
    }
    for (auto it = async_.begin(); it != async_.end(); ++it) {
        Async& a = **it;
        // Three calls give about 0.3, 0.6, then 0.9; the fourth is the earliest that can switch.
        if (a.frames < kAsyncFrames) {
            ++a.frames;
            // Exactly 0.9 once ready: 0.9f * 3 / 3 rounds below 0.9f, and a
            // loading panel that waits for 0.9 would wait for ever.
            a.progress_ = a.frames == kAsyncFrames ? 0.9f : 0.9f * static_cast<float>(a.frames) / kAsyncFrames;
            continue;
        }
        if (!a.allow_) continue;
        auto op = *it;
        // Erased first because callbacks in switchTo may grow async_ and invalidate the iterator;
        // op keeps the operation alive.
        async_.erase(it);
        switchTo(op->name);
        op->progress_ = 1.0f;
        // Set even if switchTo failed, so done does not prove the screen changed.
        op->done = true;
        // Other loads wait for the next frame.
        break;
    }
}

// Registered builders and the load count stay.
void ScreenLoader::reset() {
    active_.clear();
    pending_.clear();
    async_.clear();
}

}  // namespace engine
