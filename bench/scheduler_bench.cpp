// The scheduler with 10 000 pending calls and tasks against a plain list
// scan: per frame, the heaps touch only what falls due, the scan looks at
// everything pending.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/goal.h"
#include "engine/runtime.h"
#include "platform/process_state.h"
#include "services/headless.h"
#include "services/log.h"
#include "services/memory_prefs.h"

namespace {

class BenchTicker : public Component {
public:
    int ticks = 0;
    void Tick() { ++ticks; }
    Task Wait(float s) {
        for (;;) co_await WaitForSeconds{s};
    }
    static void declare(ClassDecl<BenchTicker>& d) { d.method("Tick", &BenchTicker::Tick); }
};

// What a scheduler without ordering does: every frame, look at every entry.
struct ScanScheduler {
    struct Entry {
        double due;
        float repeat;
        BenchTicker* target;
    };
    std::vector<Entry> entries;
    void tick(double now) {
        for (Entry& e : entries)
            if (e.due <= now) {
                e.target->Tick();
                e.due += e.repeat;
            }
    }
};

double secondsOf(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

THROTTLE_COMPONENT(BenchTicker)

THROTTLE_GOAL(scheduler_pending) {
    ProcessState::resetAll();
    services_impl::MemoryPrefs prefs;
    services_impl::Log log;
    Services s;
    s.prefs = &prefs;
    s.log = &log;
    engine::Runtime rt(s);
    engine::Object* o = rt.world().buildObject("Tickers", nullptr);
    auto* ticker = static_cast<BenchTicker*>(o->attach(std::make_unique<BenchTicker>()));
    rt.world().activateBuilt({o});
    constexpr int kPending = 10000;
    // Half timed calls, half waiting tasks, due over the next half hour and
    // repeating: the pending calls and timers of a long session, of which one
    // falls due every ten frames or so. Both schedulers run the same calls;
    // what differs is the cost of holding everything else.
    constexpr float kSpan = 1800.0f;
    for (int i = 0; i < kPending / 2; ++i) ticker->invokeRepeating("Tick", 1.0f + kSpan * i / (kPending / 2), kSpan);
    for (int i = 0; i < kPending / 2; ++i) ticker->startTask(ticker->Wait(1.0f + kSpan * i / (kPending / 2)));

    ScanScheduler scan;
    for (int i = 0; i < kPending; ++i) scan.entries.push_back({1.0 + kSpan * i / kPending, kSpan, ticker});

    constexpr int kFrames = 3600;  // a minute at 60 fps, measured five times; the fastest run counts
    engine::Clock& clock = rt.clock();
    double ours = 1e9, theirs = 1e9, now = 0;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, secondsOf([&] {
            for (int f = 0; f < kFrames; ++f) {
                clock.beginFrame(1.0f / 60.0f);
                rt.scheduler().tick();
            }
        }));
        theirs = std::min(theirs, secondsOf([&] {
            for (int f = 0; f < kFrames; ++f) {
                now += 1.0 / 60.0;
                scan.tick(now);
            }
        }));
    }
    double ratio = theirs / ours;
    reportGoal("scheduler 10k pending", fmt(ratio) + "x faster than a list scan (" + fmt(ours / kFrames * 1e6) +
                                            " us vs " + fmt(theirs / kFrames * 1e6) + " us per frame)",
               ">= 50x", ratio >= 50);
}
