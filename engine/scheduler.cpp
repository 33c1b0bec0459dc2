#include "engine/scheduler.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/debug_log.h"
#include "platform/game_clock.h"
#include "platform/scene_object.h"
#include "platform/services.h"

namespace engine {
namespace {
// Due times are sums of frame lengths; a call due at 1.0 must not slip a
// frame because 60 frames of 1/60 s add up to 0.9999999.
constexpr double kEpsilon = 1e-7;

template <class T>
bool later(const T& a, const T& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
bool laterWake(const auto& a, const auto& b) { return a.at != b.at ? a.at > b.at : a.seq > b.seq; }

void logError(const std::string& line) {
    if (services().log) services().log->error(line);
}
}  // namespace

TaskScheduler::~TaskScheduler() { clear(); }

void TaskScheduler::invoke(Component& c, std::string_view method, float delay, float repeat) {
    const ClassInfo* cls = ClassRegistry::instance().of(c);
    const MethodInfo* m = cls ? cls->findMethod(method) : nullptr;
    if (!m || m->arg != ArgKind::None) {
        logError("invoke: " + (cls ? cls->name : std::string("component")) + " on " + c.objectName() +
                 " has no method " + std::string(method) + " without arguments");
        return;
    }
    calls_.push_back({clock_.time() + std::max(0.0f, delay), nextSeq_++, Ref<Component>(&c), m,
                      std::max(0.0f, repeat), false});
    std::push_heap(calls_.begin(), calls_.end(), later<Call>);
}

void TaskScheduler::cancel(Component& c, std::string_view method) {
    auto matches = [&](const Call& call) {
        return call.target.get() == &c && (method.empty() || call.method->name == method);
    };
    for (Call& call : calls_)
        if (matches(call)) call.cancelled = true;
    if (running_ && matches(*running_)) runningCancelled_ = true;
}

bool TaskScheduler::isPending(const Component& c, std::string_view method) const {
    for (const Call& call : calls_)
        if (!call.cancelled && call.target.get() == &c && (method.empty() || call.method->name == method)) return true;
    return running_ && !runningCancelled_ && running_->target.get() == &c && running_->repeat > 0 &&
           (method.empty() || running_->method->name == method);
}

void TaskScheduler::startTask(Component& owner, Task task) {
    if (!task.valid()) return;
    auto entry = std::make_unique<TaskEntry>();
    entry->owner = Ref<Component>(&owner);
    entry->task = std::move(task);
    TaskEntry* e = entry.get();
    tasks_.push_back(std::move(entry));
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

bool TaskScheduler::ownerGone(const TaskEntry& e) const {
    Component* c = e.owner.get();
    return e.stopped || !c || !c->hasObject() || !c->gameObject().alive() || !c->gameObject().activeInHierarchy();
}

void TaskScheduler::park(TaskEntry* e) {
    if (e->task.done() || ownerGone(*e)) {
        finish(e);
        return;
    }
    e->seq = nextSeq_++;
    const TaskWait& w = e->task.wait();
    switch (w.kind) {
        case TaskWait::Kind::Seconds:
            e->wake = clock_.time() + std::max(0.0f, w.seconds);
            scaledWakes_.push_back({e->wake, e->seq, e});
            std::push_heap(scaledWakes_.begin(), scaledWakes_.end(), laterWake<Wake, Wake>);
            break;
        case TaskWait::Kind::UnscaledSeconds:
            e->wake = clock_.unscaledTime() + std::max(0.0f, w.seconds);
            unscaledWakes_.push_back({e->wake, e->seq, e});
            std::push_heap(unscaledWakes_.begin(), unscaledWakes_.end(), laterWake<Wake, Wake>);
            break;
        case TaskWait::Kind::NextFrame:
        case TaskWait::Kind::None:
            e->frame = clock_.frameCount();
            frameWaits_.push_back(e);
            break;
        case TaskWait::Kind::Until:
            untilWaits_.push_back(e);
            break;
    }
}

void TaskScheduler::finish(TaskEntry* e) {
    if (e->task.valid()) ++finished_;
    e->stopped = true;
    e->task = Task{};
}

void TaskScheduler::tick() {
    const std::uint64_t limit = nextSeq_;
    const double now = clock_.time() + kEpsilon;

    while (!calls_.empty() && calls_.front().due <= now && calls_.front().seq < limit) {
        std::pop_heap(calls_.begin(), calls_.end(), later<Call>);
        Call call = std::move(calls_.back());
        calls_.pop_back();
        Component* target = call.target.get();
        if (call.cancelled || !target) continue;
        running_ = &call;
        runningCancelled_ = false;
        call.method->invoke(*target, CallArg::none());
        running_ = nullptr;
        if (call.repeat > 0 && !runningCancelled_ && call.target.get()) {
            call.due += call.repeat;
            call.seq = nextSeq_++;
            calls_.push_back(std::move(call));
            std::push_heap(calls_.begin(), calls_.end(), later<Call>);
        }
    }

    std::vector<TaskEntry*>& ready = ready_;
    ready.clear();
    auto drain = [&](std::vector<Wake>& heap, double at) {
        while (!heap.empty() && heap.front().at <= at && heap.front().seq < limit) {
            std::pop_heap(heap.begin(), heap.end(), laterWake<Wake, Wake>);
            Wake w = heap.back();
            heap.pop_back();
            if (!w.entry->stopped && w.entry->seq == w.seq) ready.push_back(w.entry);
        }
    };
    drain(scaledWakes_, now);
    drain(unscaledWakes_, clock_.unscaledTime() + kEpsilon);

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
    stillWaiting.clear();
    for (TaskEntry* e : untilWaits_) {
        if (e->stopped) continue;
        if (e->seq < limit && (ownerGone(*e) || e->task.wait().until()))
            ready.push_back(e);
        else
            stillWaiting.push_back(e);
    }
    untilWaits_.swap(stillWaiting);

    std::sort(ready.begin(), ready.end(), [](TaskEntry* a, TaskEntry* b) { return a->seq < b->seq; });
    for (TaskEntry* e : ready) {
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
    calls_.clear();
    scaledWakes_.clear();
    unscaledWakes_.clear();
    frameWaits_.clear();
    untilWaits_.clear();
    tasks_.clear();
}

std::size_t TaskScheduler::pendingCalls() const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.cancelled; }));
}

std::size_t TaskScheduler::liveTasks() const {
    return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->stopped; }));
}

}  // namespace engine
