// Timed calls of named component methods and sequenced tasks.
#pragma once

#include <string_view>

#include "platform/task.h"

class Component;

// Calls and task waits run in scaled game time between frames, from a
// snapshot: what is added while they run waits for the next pass. A call
// whose component is gone is skipped.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Calls the declared no-argument method `method` of c after delay seconds,
    // then every repeat seconds when repeat > 0. An unknown method name is logged as an error.
    virtual void invoke(Component& c, std::string_view method, float delay, float repeat = 0) = 0;
    // Cancels the pending calls of c to method (every method when empty).
    virtual void cancel(Component& c, std::string_view method = {}) = 0;
    virtual bool isPending(const Component& c, std::string_view method) const = 0;
    // Runs the task's first step at once; the task ends with its component's
    // object (hidden or destroyed) or with stopTasks.
    virtual void startTask(Component& owner, Task task) = 0;
    virtual void stopTasks(Component& owner) = 0;
};
