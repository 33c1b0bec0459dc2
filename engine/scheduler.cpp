/*
 * Runs a component's named methods after a delay and steps its tasks through their waits. invoke
 * stores a call in a slot and a small heap entry, while startTask steps a task at once and park
 * files it under whatever it waits for. Both lower quietUntil_, so a later tick reaches runDue,
 * which runs due calls first and ready tasks second, then works out how long nothing needs doing.
 * Calls and tasks draw on one counter, nextSeq_, which breaks ties in time and keeps work added
 * during a pass out of that pass. Cancelled calls and stopped tasks are only marked, and leave the
 * heaps and lists later.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/debug_log.h"
#include "platform/scene_object.h"
#include "platform/services.h"

namespace engine {
namespace {
// siftDown names a full node's four children outright, and kPad aligns groups of four, so this
// number cannot change alone.
constexpr std::size_t kArity = 4;
constexpr double kNever = std::numeric_limits<double>::infinity();

// Without a branch: which of a node's children is earliest is a coin toss
// for calls spread over time, which no predictor guesses.
template <class T>
bool earlier(const T& a, const T& b) {
    // The key holds the sequence number in its high bits, so of two calls due at the same time the
    // one made first wins.
    return (a.due < b.due) | ((a.due == b.due) & (a.key < b.key));
}
// The standard heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest wake there.
bool laterWake(const auto& a, const auto& b) { return a.at != b.at ? a.at > b.at : a.seq > b.seq; }

}  // namespace

TaskScheduler::~TaskScheduler() { clear(); }

void TaskScheduler::invoke(Component& c, std::string_view method, float delay, float repeat) {
    const ClassInfo* cls = ClassRegistry::instance().of(c);
    const MethodInfo* m = cls ? cls->findMethod(method) : nullptr;
    // runCalls passes no argument, so a method that takes one is refused here.
    if (!m || m->arg != ArgKind::None) {
        logError("invoke: " + (cls ? cls->name : std::string("component")) + " on " + c.objectName() +
                 " has no method " + std::string(method) + " without arguments");
        return;
    }
    std::uint32_t slot;
    // A slot index must fit the key's 24 low bits. Indices run from 0 to 16,777,215, so a new slot
    // is refused once 16,777,216 exist and none is free.
    if (freeSlots_.empty() && slots_.size() > kSlotMask) {
        logError("invoke: " + cls->name + " on " + c.objectName() + ": " + std::to_string(slots_.size()) +
                 " calls are pending already, the most there can be");
        return;
    }
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // A repeat of zero or less is stored as 0, which means the call runs once.
    slots_[slot] = {Ref<Component>(&c), m, std::max(0.0f, repeat), false, true};
    // A negative delay counts as none, but even then the method is not run here: it waits for a
    // later pass.
    const double due = clock_.time() + std::max(0.0f, delay);
    calls_.push_back({due, nextSeq_++ << kSlotBits | slot});
    siftUp(calls_.size() - 1 - kPad);
    wakeBy(due);
}

// Heap positions below count from the root; the array holds them kPad on.
void TaskScheduler::siftUp(std::size_t i) {
    Due* heap = calls_.data() + kPad;
    const Due moving = heap[i];
    while (i > 0) {
        // Children of node i are 4i+1 to 4i+4, so positions 1 to 4 give parent 0, and position 5
        // gives (5 - 1) / 4 = 1.
        const std::size_t parent = (i - 1) / kArity;
        if (!earlier(moving, heap[parent])) break;
        heap[i] = heap[parent];
        i = parent;
    }
    heap[i] = moving;
}

void TaskScheduler::siftDown(std::size_t i) {
    Due* heap = calls_.data() + kPad;
    const std::size_t n = calls_.size() - kPad;
    const Due moving = heap[i];
    for (;;) {
        const std::size_t first = kArity * i + 1;
        if (first >= n) break;
        std::size_t best = first;
        // With 6 entries, node 0 has children 1 to 4 and takes this branch; node 1 has only child
        // 5 and takes the loop below.
        if (first + kArity <= n) {
            // All four: two pairs, then their winners, each a select.
            const std::size_t a = earlier(heap[first + 1], heap[first]) ? first + 1 : first;
            const std::size_t b = earlier(heap[first + 3], heap[first + 2]) ? first + 3 : first + 2;
            best = earlier(heap[b], heap[a]) ? b : a;
        } else {
            for (std::size_t k = first + 1; k < n; ++k)
                if (earlier(heap[k], heap[best])) best = k;
        }
        if (!earlier(heap[best], moving)) break;
        heap[i] = heap[best];
        i = best;
    }
    heap[i] = moving;
}

// Compares the whole key, slot bits included, and returns the entry count when nothing matches.
std::size_t TaskScheduler::indexOfCall(std::uint64_t key) const {
    const std::size_t n = calls_.size() - kPad;
    const Due* heap = calls_.data() + kPad;
    if (n > 0 && heap[0].key == key) return 0;
    // Only when the running call made a call due before itself (within the clock's slack): a search then.
    for (std::size_t i = 0; i < n; ++i)
        if (heap[i].key == key) return i;
    return n;
}

void TaskScheduler::removeCall(std::size_t i) {
    Due* heap = calls_.data() + kPad;
    const std::uint32_t slot = heap[i].slot();
    slots_[slot].live = false;
    slots_[slot].target.reset();
    freeSlots_.push_back(slot);
    // The last entry fills the gap. It may come from another branch, so it can belong lower or
    // higher than i; at most one of the two sifts moves it.
    heap[i] = calls_.back();
    calls_.pop_back();
    if (i < calls_.size() - kPad) {
        siftDown(i);
        siftUp(i);
    }
}

// Only marks the slots; an empty method name matches every call of the component. The heap entry
// and its slot stay taken until the call comes due and runCalls removes it. Marking the running
// call stops it from repeating.
void TaskScheduler::cancel(Component& c, std::string_view method) {
    for (CallSlot& slot : slots_)
        if (slot.live && slot.target.get() == &c && (method.empty() || slot.method->name == method))
            slot.cancelled = true;
}

bool TaskScheduler::isPending(const Component& c, std::string_view method) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const CallSlot& slot = slots_[i];
        if (!slot.live || slot.cancelled || slot.target.get() != &c || (!method.empty() && slot.method->name != method))
            continue;
        // The running call is pending only if it will come round again.
        if (i != runningSlot_ || slot.repeat > 0) return true;
    }
    return false;
}

void TaskScheduler::startTask(Component& owner, Task task) {
    if (!task.valid()) return;
    auto entry = std::make_unique<TaskEntry>();
    entry->owner = Ref<Component>(&owner);
    entry->task = std::move(task);
    TaskEntry* e = entry.get();
    tasks_.push_back(std::move(entry));
    // A task's step may itself start another task, so the outer one is put back afterwards. The
    // entry pointer survives growth of tasks_ because the entries are allocated separately.
    TaskEntry* outer = runningTask_;
    runningTask_ = e;
    e->task.resume();  // the first step runs at once
    runningTask_ = outer;
    park(e);
}

void TaskScheduler::stopTasks(Component& owner) {
    for (auto& t : tasks_) {
        if (t->stopped || t->owner.get() != &owner) continue;
        if (t.get() == runningTask_)
            t->stopped = true;  // park() ends it once its step returns
        else
            finish(t.get());
    }
}

// An inactive object counts as gone, so its tasks end rather than pause. This is looked at only
// when a task parks, comes ready or has its condition polled: an owner switched off and on again
// during a timed wait keeps its task.
bool TaskScheduler::ownerGone(const TaskEntry& e) const {
    Component* c = e.owner.get();
    return e.stopped || !c || !c->hasObject() || !c->gameObject().alive() || !c->gameObject().activeInHierarchy();
}

void TaskScheduler::park(TaskEntry* e) {
    if (e->task.done() || ownerGone(*e)) {
        finish(e);
        return;
    }
    // Each wait gets a fresh number, which puts it behind the current pass's limit and lets
    // runTasks tell it from an earlier wait of the same task.
    e->seq = nextSeq_++;
    const TaskWait& w = e->task.wait();
    switch (w.kind) {
        case TaskWait::Kind::Seconds:
            e->wake = clock_.time() + std::max(0.0f, w.seconds);
            scaledWakes_.push_back({e->wake, e->seq, e});
            std::push_heap(scaledWakes_.begin(), scaledWakes_.end(), laterWake<Wake, Wake>);
            wakeBy(e->wake);
            break;
        case TaskWait::Kind::UnscaledSeconds:
            e->wake = clock_.unscaledTime() + std::max(0.0f, w.seconds);
            unscaledWakes_.push_back({e->wake, e->seq, e});
            std::push_heap(unscaledWakes_.begin(), unscaledWakes_.end(), laterWake<Wake, Wake>);
            // quietUntil_ is in scaled time, which says nothing about when an unscaled wait ends,
            // so every tick has to look.
            wakeBy(-kNever);
            break;
        case TaskWait::Kind::NextFrame:
        case TaskWait::Kind::None:
            // runTasks wants a later frame count than this one, so a second tick within the same
            // frame does not resume the task.
            e->frame = clock_.frameCount();
            frameWaits_.push_back(e);
            wakeBy(-kNever);
            break;
        case TaskWait::Kind::Until:
            untilWaits_.push_back(e);
            wakeBy(-kNever);
            break;
    }
}

// The entry itself stays in tasks_, marked as stopped, because heaps and wait lists may still
// point at it; runTasks frees it when it prunes.
void TaskScheduler::finish(TaskEntry* e) {
    if (e->task.valid()) {
        ++finished_;
        wakeBy(-kNever);  // the next tick may prune
    }
    e->stopped = true;
    e->task = Task{};
}

void TaskScheduler::runDue(double now) {
    // Taken before the calls run, so a task started or parked by one of them is also left for the
    // next pass.
    const std::uint64_t limit = nextSeq_;
    if (calls_.size() > kPad && calls_[kPad].due <= now) runCalls(now, limit);
    // Pruning needs more than 64 entries with over half finished: of 100, the 51st finished one
    // triggers it.
    if (!frameWaits_.empty() || !untilWaits_.empty() || !unscaledWakes_.empty() ||
        (!scaledWakes_.empty() && scaledWakes_.front().at <= now) ||
        (tasks_.size() > 64 && finished_ > tasks_.size() / 2))
        runTasks(now, limit);
    // What this pass added, or left for the next.
    double quiet = kNever;
    if (calls_.size() > kPad) quiet = calls_[kPad].due;
    if (!scaledWakes_.empty()) quiet = std::min(quiet, scaledWakes_.front().at);
    if (!frameWaits_.empty() || !untilWaits_.empty() || !unscaledWakes_.empty() ||
        (tasks_.size() > 64 && finished_ > tasks_.size() / 2))
        quiet = -kNever;
    // Overwrites whatever wakeBy set during the pass, which is why every source of work was looked
    // at again above.
    quietUntil_ = quiet;
}

void TaskScheduler::runCalls(double now, std::uint64_t limit) {
    // Calls made in this pass wait for the next one; one due before an older
    // call (made within the clock's slack) steps aside instead of holding it up.
    std::vector<Due>& later = deferred_;
    later.clear();
    while (calls_.size() > kPad && calls_[kPad].due <= now) {
        const Due top = calls_[kPad];
        // With the clock at 1.0, now is 1.0000001. A new call without delay is due at 1.0 and
        // sorts ahead of an older one due at 1.00000005, which must still run in this pass.
        if (top.seq() >= limit) {
            later.push_back(top);
            calls_[kPad] = calls_.back();
            calls_.pop_back();
            if (calls_.size() > kPad) siftDown(0);
            continue;
        }
        const std::uint32_t index = top.slot();
        CallSlot& slot = slots_[index];
        Component* target = slot.cancelled ? nullptr : slot.target.get();
        if (!target) {
            removeCall(0);
            continue;
        }
        // clear() empties slots_, so after it the index must not be used; a changed count reveals
        // that it happened.
        const std::uint64_t clears = clears_;
        runningSlot_ = index;
        slot.method->invoke(*target, CallArg::none());  // may add, cancel or clear calls: slots_ may move
        runningSlot_ = kNoSlot;
        if (clears != clears_) continue;  // everything ended meanwhile, this call with it
        const std::size_t at = indexOfCall(top.key);
        const CallSlot& after = slots_[index];
        if (after.repeat > 0 && !after.cancelled && after.target.get()) {
            // Later than before, so it can only go down from where it stands.
            calls_[kPad + at] = {top.due + after.repeat, nextSeq_++ << kSlotBits | index};
            siftDown(at);
        } else {
            removeCall(at);
        }
    }
    for (const Due& d : later) {
        calls_.push_back(d);
        siftUp(calls_.size() - 1 - kPad);
    }
}

void TaskScheduler::runTasks(double now, std::uint64_t limit) {
    const double unscaledNow = clock_.unscaledTime() + kSlack;

    std::vector<TaskEntry*>& ready = ready_;
    ready.clear();
    auto drain = [&](std::vector<Wake>& heap, double at) {
        while (!heap.empty() && heap.front().at <= at && heap.front().seq < limit) {
            std::pop_heap(heap.begin(), heap.end(), laterWake<Wake, Wake>);
            Wake w = heap.back();
            heap.pop_back();
            // Stopping a task does not search the heaps, so its leftover wake is dropped here when
            // its time comes.
            if (!w.entry->stopped && w.entry->seq == w.seq) ready.push_back(w.entry);
        }
    };
    drain(scaledWakes_, now);
    drain(unscaledWakes_, unscaledNow);

    const long long frame = clock_.frameCount();
    std::vector<TaskEntry*>& stillWaiting = stillWaiting_;
    stillWaiting.clear();
    for (TaskEntry* e : frameWaits_) {
        if (e->stopped) continue;
        if (e->seq < limit && e->frame < frame)
            ready.push_back(e);
        else
            stillWaiting.push_back(e);
    }
    frameWaits_.swap(stillWaiting);
    // After the swap the scratch list holds the old frame waits and has to be emptied before the
    // next loop fills it.
    stillWaiting.clear();
    for (TaskEntry* e : untilWaits_) {
        if (e->stopped) continue;
        // A gone owner makes the task ready without asking its condition; the loop below then ends
        // it.
        if (e->seq < limit && (ownerGone(*e) || e->task.wait().until()))
            ready.push_back(e);
        else
            stillWaiting.push_back(e);
    }
    untilWaits_.swap(stillWaiting);

    // Tasks resume in the order they began waiting, whichever kind of wait it was.
    std::sort(ready.begin(), ready.end(), [](TaskEntry* a, TaskEntry* b) { return a->seq < b->seq; });
    for (TaskEntry* e : ready) {
        // Asked again for each task, since one resumed earlier in this loop may have stopped it or
        // switched its owner off.
        if (ownerGone(*e)) {
            finish(e);
            continue;
        }
        runningTask_ = e;
        e->task.resume();
        runningTask_ = nullptr;
        park(e);
    }

    // Drop finished entries once they are half of all; heaps and wait lists never point at them after.
    if (tasks_.size() > 64 && finished_ > tasks_.size() / 2) {
        auto isLive = [](TaskEntry* e) { return !e->stopped; };
        auto prune = [&](std::vector<Wake>& heap) {
            // Pointers go before the entries they lead to: isLive reads the entry, so tasks_ must
            // be pruned last. Erasing from the middle breaks heap order, hence the rebuild.
            std::erase_if(heap, [&](const Wake& w) { return !isLive(w.entry); });
            std::make_heap(heap.begin(), heap.end(), laterWake<Wake, Wake>);
        };
        prune(scaledWakes_);
        prune(unscaledWakes_);
        std::erase_if(frameWaits_, [&](TaskEntry* e) { return !isLive(e); });
        std::erase_if(untilWaits_, [&](TaskEntry* e) { return !isLive(e); });
        std::erase_if(tasks_, [](auto& t) { return t->stopped; });
        finished_ = 0;
    }
}

void TaskScheduler::clear() {
    finished_ = 0;
    ++clears_;
    quietUntil_ = kNever;
    // Keeps the padding in front of the root, which all the heap arithmetic relies on. nextSeq_ is
    // not reset, so calls made after a clear within a pass still count as new.
    calls_.resize(kPad);
    slots_.clear();
    freeSlots_.clear();
    scaledWakes_.clear();
    unscaledWakes_.clear();
    frameWaits_.clear();
    untilWaits_.clear();
    tasks_.clear();
}

// Leaves out the running call even if it repeats, where isPending would count it. A call whose
// target is gone still counts until it comes due.
std::size_t TaskScheduler::pendingCalls() const {
    return static_cast<std::size_t>(std::count_if(calls_.begin() + kPad, calls_.end(), [&](const Due& d) {
        return d.slot() != runningSlot_ && !slots_[d.slot()].cancelled;
    }));
}

std::size_t TaskScheduler::liveTasks() const {
    return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->stopped; }));
}

}  // namespace engine
