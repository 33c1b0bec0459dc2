// Tearing a screen down: check-content reads each screen and destroys it, and
// every screen change destroys the last one. Eight times the objects must
// cost about eight times the time, not sixty-four.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bench/goal.h"
#include "engine/runtime.h"
#include "engine/screen_reader.h"
#include "services/headless.h"
#include "services/log.h"
#include "services/memory_prefs.h"
#include "tools/temp_dir.h"

namespace {

// A runtime over in-memory adapters, for screens that never run.
struct BareRuntime {
    services_impl::MemoryPrefs prefs;
    services_impl::Log log;
    engine::Runtime runtime{adapters()};
    Services adapters() {
        Services s;
        s.prefs = &prefs;
        s.log = &log;
        return s;
    }
};

// A screen of `roots` root objects, each with a child and a component.
std::string wideScreen(int roots) {
    std::string s = R"({"screen": "Wide", "objects": [)";
    for (int i = 0; i < roots; ++i) {
        if (i) s += ",";
        s += R"({"name": "O)" + std::to_string(i) +
             R"(", "components": [{"type": "RectTransform"}], "children": [{"name": "C"}]})";
    }
    return s + "]}";
}

// Seconds to read and tear down the screen, the fastest of three.
double checkSeconds(int roots) {
    // The large screen is past what a screen may hold: the caps are lifted
    // here, so that the reader and the teardown are what is timed.
    struct Uncapped {
        engine::ScreenLimits saved = engine::screenLimits();
        Uncapped() {
            engine::screenLimits().objects = std::numeric_limits<std::size_t>::max();
            engine::screenLimits().fileBytes = std::numeric_limits<std::uint64_t>::max();
        }
        ~Uncapped() { engine::screenLimits() = saved; }
    } uncapped;
    tools::TempDir dir("throttle-teardown-bench");
    dir.write("Wide.json", wideScreen(roots));
    BareRuntime bare;
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        auto errors = engine::checkContent(dir.path());
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!errors.empty()) std::fprintf(stderr, "teardown bench: %s\n", errors.front().c_str());
        best = std::min(best, s);
    }
    return best;
}

struct BuildAndTeardown {
    double build = 0, teardown = 0;
};

// The same roots built into a world and destroyed as a screen's are, each
// timed on its own; the median of five rounds.
BuildAndTeardown buildAndTeardown(int roots) {
    BareRuntime bare;
    engine::Runtime& runtime = bare.runtime;
    engine::World& world = runtime.world();
    std::vector<double> builds, teardowns;
    for (int round = 0; round < 5; ++round) {
        std::vector<engine::Object*> made;
        made.reserve(static_cast<std::size_t>(roots));
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < roots; ++i) {
            engine::Object* o = world.buildObject("O" + std::to_string(i), nullptr);
            world.buildObject("C", o);
            made.push_back(o);
        }
        auto t1 = std::chrono::steady_clock::now();
        world.destroyObjects(made);
        auto t2 = std::chrono::steady_clock::now();
        builds.push_back(std::chrono::duration<double>(t1 - t0).count());
        teardowns.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    std::sort(builds.begin(), builds.end());
    std::sort(teardowns.begin(), teardowns.end());
    return {builds[2], teardowns[2]};
}

}  // namespace

// Beside the teardown, building the same objects: linear by construction,
// over the same memory, so it shows what the caches and the allocator alone
// make of 8x the objects (a list erase per root made the teardown 48x).
THROTTLE_GOAL(teardown_scaling) {
    constexpr int kSmall = 25000, kLarge = 200000;
    const BuildAndTeardown small = buildAndTeardown(kSmall), large = buildAndTeardown(kLarge);
    const double teardown = large.teardown / small.teardown, build = large.build / small.build;
    const double checkSmall = checkSeconds(kSmall), checkLarge = checkSeconds(kLarge);
    reportGoal("teardown_scaling",
               fmt(teardown) + "x the time for 8x the objects, building them " + fmt(build) + "x (" +
                   std::to_string(kSmall) + " roots torn down in " + fmt(small.teardown * 1e3) + " ms, " +
                   std::to_string(kLarge) + " in " + fmt(large.teardown * 1e3) + " ms; check-content of them " +
                   fmt(checkSmall) + " s and " + fmt(checkLarge) + " s)",
               "<= 10x", teardown <= 10);
}
