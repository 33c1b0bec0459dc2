// Timed calls and sequenced tasks, run once per frame in scaled game time.
//
// Pending calls and time-waiting tasks sit in binary heaps ordered by due
// time and then by the order they were made, so a frame costs O(k log n)
// for the k entries that fall due, not a scan of everything pending. Each
// pass works from a snapshot: entries made during the pass carry a later
// sequence number and wait for the next one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/lifetime.h"
#include "platform/scheduler.h"

class GameClock;
class DebugLog;
struct MethodInfo;

namespace engine {

class TaskScheduler final : public Scheduler {
public:
    explicit TaskScheduler(const GameClock& clock) : clock_(clock) {}
    ~TaskScheduler() override;

    void invoke(Component& c, std::string_view method, float delay, float repeat = 0) override;
    void cancel(Component& c, std::string_view method = {}) override;
    bool isPending(const Component& c, std::string_view method) const override;
    void startTask(Component& owner, Task task) override;
    void stopTasks(Component& owner) override;

    // Runs the calls that are due and resumes the tasks that are ready.
    void tick();
    // Ends everything (screen teardown in a relaunch).
    void clear();

    std::size_t pendingCalls() const;
    std::size_t liveTasks() const;

private:
    struct Call {
        double due;
        std::uint64_t seq;
        Ref<Component> target;
        const MethodInfo* method;
        float repeat;
        bool cancelled;
    };
    struct TaskEntry {
        Ref<Component> owner;
        Task task;
        std::uint64_t seq = 0;
        double wake = 0;          // Seconds / UnscaledSeconds
        long long frame = 0;      // NextFrame: the frame in which the wait began
        bool stopped = false;
    };
    struct Wake {
        double at;
        std::uint64_t seq;
        TaskEntry* entry;
    };

    void park(TaskEntry* e);  // file a task under its current wait, or end it
    void finish(TaskEntry* e);
    bool ownerGone(const TaskEntry& e) const;

    const GameClock& clock_;
    std::uint64_t nextSeq_ = 1;
    std::vector<Call> calls_;  // heap
    Call* running_ = nullptr;
    TaskEntry* runningTask_ = nullptr;  // a task stopped while it runs is ended after its step
    bool runningCancelled_ = false;
    std::vector<std::unique_ptr<TaskEntry>> tasks_;
    std::vector<Wake> scaledWakes_, unscaledWakes_;  // heaps
    std::vector<TaskEntry*> frameWaits_, untilWaits_;
    std::vector<TaskEntry*> ready_, stillWaiting_;  // per-tick scratch, kept to avoid allocations
    std::size_t finished_ = 0;                      // stopped entries not yet pruned
};

}  // namespace engine
