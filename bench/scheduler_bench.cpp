// The scheduler holding n pending repeating calls, due over the next half
// hour, against what a careful engineer would write instead: a
// std::priority_queue of the same entries (due time, order made, target,
// method, repeat), and the plain list scanned every frame. All three fire
// the same calls through the same declared method on components of their
// own, so each side's count of calls fired must come out the same.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "bench/goal.h"
#include "engine/runtime.h"
#include "platform/process_state.h"
#include "services/log.h"
#include "services/memory_prefs.h"

namespace {

class BenchTicker : public Component {
public:
    long long ticks = 0;
    void Tick() { ++ticks; }
    static void declare(ClassDecl<BenchTicker>& d) { d.method("Tick", &BenchTicker::Tick); }
};

struct Entry {
    double due;
    std::uint64_t seq;
    Ref<Component> target;
    const MethodInfo* method;
    float repeat;
};

// The calls in due order, the made-first first among equals, as ours runs them.
struct HeapScheduler {
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
    };
    std::priority_queue<Entry, std::vector<Entry>, Later> queue;
    std::uint64_t nextSeq = 1;
    void add(Component& c, const MethodInfo* m, double due, float repeat) {
        queue.push({due, nextSeq++, &c, m, repeat});
    }
    void tick(double now) {
        const std::uint64_t limit = nextSeq;
        while (!queue.empty() && queue.top().due <= now && queue.top().seq < limit) {
            Entry e = queue.top();
            queue.pop();
            Component* target = e.target.get();
            if (!target) continue;
            e.method->invoke(*target, CallArg::none());
            if (e.repeat > 0) {
                e.due += e.repeat;
                e.seq = nextSeq++;
                queue.push(std::move(e));
            }
        }
    }
};

// Every frame, look at every entry.
struct ScanScheduler {
    std::vector<Entry> entries;
    void add(Component& c, const MethodInfo* m, double due, float repeat) {
        entries.push_back({due, 0, &c, m, repeat});
    }
    void tick(double now) {
        for (Entry& e : entries)
            if (e.due <= now)
                if (Component* target = e.target.get()) {
                    e.method->invoke(*target, CallArg::none());
                    e.due += e.repeat;
                }
    }
};

// The scheduler's clock rounds as the engine's does; the references take due times against the same sum.
constexpr double kEpsilon = 1e-7;

struct SizeResult {
    double ours = 1e30, heap = 1e30, scan = 1e30;  // seconds a frame, best round
    long long oursFired = 0, heapFired = 0, scanFired = 0;
};

SizeResult measure(int pending, float span, int frames, int rounds, bool withScan) {
    ProcessState::resetAll();
    services_impl::MemoryPrefs prefs;
    services_impl::Log log;
    Services s;
    s.prefs = &prefs;
    s.log = &log;
    SizeResult r;
    {
        engine::Runtime rt(s);
        engine::Object* o = rt.world().buildObject("Tickers", nullptr);
        auto* ours = static_cast<BenchTicker*>(o->attach(std::make_unique<BenchTicker>()));
        auto* heapTicker = static_cast<BenchTicker*>(o->attach(std::make_unique<BenchTicker>()));
        auto* scanTicker = static_cast<BenchTicker*>(o->attach(std::make_unique<BenchTicker>()));
        rt.world().activateBuilt({o});
        const MethodInfo* tick = ClassRegistry::instance().of(*ours)->findMethod("Tick");

        // Due over the next `span` seconds and repeating every `span`.
        HeapScheduler heap;
        ScanScheduler scan;
        const double start = rt.clock().time();
        for (int i = 0; i < pending; ++i) {
            const float delay = 1.0f + span * static_cast<float>(i) / static_cast<float>(pending);
            ours->invokeRepeating("Tick", delay, span);
            heap.add(*heapTicker, tick, start + delay, span);
            if (withScan) scan.add(*scanTicker, tick, start + delay, span);
        }
        engine::Clock& clock = rt.clock();
        // Rounds interleaved, so that a busy moment of the shared machine hits each side alike; the fastest counts.
        // Each side keeps its own engine clock, stepped alike, so each sees the very times the others see.
        engine::Clock heapClock = clock, scanClock = clock;
        // Rounds interleaved, so that a busy moment of the shared machine hits each side alike; the fastest counts.
        for (int round = 0; round < rounds; ++round) {
            r.ours = std::min(r.ours, bench::secondsOf([&] {
                                          for (int f = 0; f < frames; ++f) {
                                              clock.beginFrame(1.0f / 60.0f);
                                              rt.scheduler().tick();
                                          }
                                      }) / frames);
            r.heap = std::min(r.heap, bench::secondsOf([&] {
                                          for (int f = 0; f < frames; ++f) {
                                              heapClock.beginFrame(1.0f / 60.0f);
                                              heap.tick(heapClock.time() + kEpsilon);
                                          }
                                      }) / frames);
            if (withScan)
                r.scan = std::min(r.scan, bench::secondsOf([&] {
                                              for (int f = 0; f < frames; ++f) {
                                                  scanClock.beginFrame(1.0f / 60.0f);
                                                  scan.tick(scanClock.time() + kEpsilon);
                                              }
                                          }) / frames);
        }
        r.oursFired = ours->ticks;
        r.heapFired = heapTicker->ticks;
        r.scanFired = scanTicker->ticks;
        rt.world().destroyAll();
    }
    ProcessState::resetAll();
    return r;
}

}  // namespace

THROTTLE_COMPONENT(BenchTicker)

THROTTLE_GOAL(scheduler_vs_heap) {
    struct Size {
        int pending;
        float span;
        int frames, rounds;
    };
    // Frames and rounds enough for a steady figure; the scan at a million would take minutes otherwise.
    // At 100 pending, a screen's worth of timers, each repeating every second, so that a frame fires one or two
    // of them; from 10 000 up the pending calls and timers of a long session, due over the next half hour: at
    // 10 000 one falls due every ten frames or so, at a million about ten a frame.
    const Size sizes[] = {
        {100, 1.0f, 60'000, 9}, {10'000, 1800.0f, 3600, 9}, {100'000, 1800.0f, 1200, 7}, {1'000'000, 1800.0f, 360, 7}};
    std::string heapText, scanText, faults;
    bool heapMet = true, scanMet = true;
    for (const Size& size : sizes) {
        const bool withScan = size.pending >= 10'000;
        SizeResult r = measure(size.pending, size.span, size.frames, size.rounds, withScan);
        const double vsHeap = r.heap / r.ours, vsScan = r.scan / r.ours;
        const std::string n = std::to_string(size.pending);
        heapText += (heapText.empty() ? "" : ", ") + fmt(vsHeap) + "x at " + n + " (" + fmt(r.ours * 1e6) + " vs " +
                    fmt(r.heap * 1e6) + " us a frame)";
        heapMet = heapMet && vsHeap >= 1.0;
        if (withScan) {
            scanText += (scanText.empty() ? "" : ", ") + fmt(vsScan) + "x at " + n;
            scanMet = scanMet && vsScan >= 50;
        }
        if (r.oursFired != r.heapFired || (withScan && r.oursFired != r.scanFired) || r.oursFired == 0)
            faults += "; at " + n + " ours fired " + std::to_string(r.oursFired) + " calls, the heap " +
                      std::to_string(r.heapFired) + (withScan ? ", the scan " + std::to_string(r.scanFired) : "");
    }
    reportGoal(
        "scheduler_vs_heap",
        "against a std::priority_queue of the same entries " + heapText + "; against the list scan " + scanText +
            faults,
        ">= 1.0x the priority queue at 100, 10 000, 100 000 and 1 000 000 pending, >= 50x the scan from 10 000 up, "
        "the same calls fired",
        heapMet && scanMet && faults.empty());
}
