// Loading screens by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/task.h"

// A screen load in progress. Progress runs 0..1; with activation not
// allowed it stops at 0.9 once the screen is ready and the switch waits.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual float progress() const = 0;
    virtual bool isDone() const = 0;
    virtual bool allowSceneActivation() const = 0;
    virtual void setAllowSceneActivation(bool allow) = 0;
};

// co_await untilDone(op) inside a task: resume once the load is done.
inline WaitUntil untilDone(std::shared_ptr<AsyncOperation> op) {
    return WaitUntil{[op] { return op->isDone(); }};
}

class SceneLoader {
public:
    virtual ~SceneLoader() = default;
    // Replaces the current screen by the named one at the end of this frame;
    // the current screen's objects, tasks and timed calls end. An unregistered name is logged and ignored.
    virtual void loadScene(std::string_view name) = 0;
    virtual std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name) = 0;
    virtual std::string activeSceneName() const = 0;
};
