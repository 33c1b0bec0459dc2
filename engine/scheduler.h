// Timed calls and sequenced tasks, run once per frame in scaled game time.
//
// Pending calls and time-waiting tasks sit in heaps ordered by due time and
// then by the order they were made, so a frame costs O(k log n) for the k
// entries that fall due, not a scan of everything pending. Each pass works
// from a snapshot: entries made during the pass carry a later sequence
// number and wait for the next one.
//
// The calls' heap holds only what orders them (due time, order made, slot);
// target, method and repeat stay put in a slot. A heap of a million calls
// then sifts 24-byte entries, four children to a node so that a sift goes
// half as deep, and a repeating call that has run is filed again by sifting
// its entry down from where it stands instead of leaving and re-entering.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "platform/lifetime.h"
#include "platform/scheduler.h"

class DebugLog;
struct MethodInfo;

namespace engine {

class TaskScheduler final : public Scheduler {
public:
    explicit TaskScheduler(const Clock& clock) : clock_(clock) {}
    ~TaskScheduler() override;

    void invoke(Component& c, std::string_view method, float delay, float repeat = 0) override;
    void cancel(Component& c, std::string_view method = {}) override;
    bool isPending(const Component& c, std::string_view method) const override;
    void startTask(Component& owner, Task task) override;
    void stopTasks(Component& owner) override;

    // Runs the calls that are due and resumes the tasks that are ready.
    void tick() {
        const double now = clock_.time() + kSlack;
        // Most frames run nothing: then one comparison is all they cost.
        if (now < quietUntil_) return;
        runDue(now);
    }
    // Ends everything (screen teardown in a relaunch).
    void clear();

    std::size_t pendingCalls() const;
    std::size_t liveTasks() const;

private:
    struct CallSlot {
        Ref<Component> target;
        const MethodInfo* method = nullptr;
        float repeat = 0;
        bool cancelled = false;
        bool live = false;  // false once the call has left the heap: the slot is free
    };
    // 16 bytes: four siblings share one cache line. The order made and the
    // slot share a word, the order in the high bits, so comparing the word
    // compares the order.
    struct alignas(16) Due {
        double due;
        std::uint64_t key;  // seq << kSlotBits | slot
        std::uint64_t seq() const { return key >> kSlotBits; }
        std::uint32_t slot() const { return static_cast<std::uint32_t>(key & kSlotMask); }
    };
    static constexpr int kSlotBits = 24;
    static constexpr std::uint64_t kSlotMask = (std::uint64_t{1} << kSlotBits) - 1;
    // The heap's root stands at kPad of a cache-aligned array, so the four
    // children of any node (4i+1 to 4i+4) fill one whole line.
    static constexpr std::size_t kPad = 3;
    // Due times are sums of frame lengths; a call due at 1.0 must not slip a
    // frame because 60 frames of 1/60 s add up to 0.9999999.
    static constexpr double kSlack = 1e-7;
    template <class T>
    struct LineAligned {
        using value_type = T;
        LineAligned() = default;
        template <class U>
        LineAligned(const LineAligned<U>&) {}
        T* allocate(std::size_t n) { return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{64})); }
        void deallocate(T* p, std::size_t) { ::operator delete (p, std::align_val_t{64}); }
        friend bool operator==(const LineAligned&, const LineAligned&) { return true; }
    };
    static constexpr std::uint32_t kNoSlot = ~0u;
    struct TaskEntry {
        Ref<Component> owner;
        Task task;
        std::uint64_t seq = 0;
        double wake = 0;      // Seconds / UnscaledSeconds
        long long frame = 0;  // NextFrame: the frame in which the wait began
        bool stopped = false;
    };
    struct Wake {
        double at;
        std::uint64_t seq;
        TaskEntry* entry;
    };

    void siftUp(std::size_t i);
    void siftDown(std::size_t i);
    std::size_t indexOfCall(std::uint64_t seq) const;  // where the entry made as seq stands now
    void removeCall(std::size_t i);
    void runDue(double now);
    void runCalls(double now, std::uint64_t limit);
    void runTasks(double now, std::uint64_t limit);

    void park(TaskEntry* e);  // file a task under its current wait, or end it
    void finish(TaskEntry* e);
    bool ownerGone(const TaskEntry& e) const;

    const Clock& clock_;
    std::uint64_t nextSeq_ = 1;
    std::vector<Due, LineAligned<Due>> calls_ = std::vector<Due, LineAligned<Due>>(kPad);  // four-ary heap from kPad
    std::vector<CallSlot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Due> deferred_;            // per-pass scratch of runCalls
    std::uint32_t runningSlot_ = kNoSlot;  // the call running now stays in its slot until it returns
    std::uint64_t clears_ = 0;             // counts clear(), which a running call may do
    // Scaled time before which no call or task can be due: the earliest head
    // of the two scaled heaps, or -infinity while anything waits on frames,
    // a condition, unscaled time or a prune. Lowered by whatever adds work.
    double quietUntil_ = std::numeric_limits<double>::infinity();
    void wakeBy(double at) { quietUntil_ = std::min(quietUntil_, at); }
    TaskEntry* runningTask_ = nullptr;  // a task stopped while it runs is ended after its step
    std::vector<std::unique_ptr<TaskEntry>> tasks_;
    std::vector<Wake> scaledWakes_, unscaledWakes_;  // heaps
    std::vector<TaskEntry*> frameWaits_, untilWaits_;
    std::vector<TaskEntry*> ready_, stillWaiting_;  // per-tick scratch, kept to avoid allocations
    std::size_t finished_ = 0;                      // stopped entries not yet pruned
};

}  // namespace engine
