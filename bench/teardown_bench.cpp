// Tearing a screen down: check-content reads each screen and destroys it, and
// every screen change destroys the last one. Eight times the objects must
// cost about eight times the time, not sixty-four: compared a root.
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

// Seconds to read and tear down the screen, the fastest of three; `error` gets check-content's first error.
double checkSeconds(int roots, std::string& error) {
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
        if (!errors.empty()) error = errors.front();
        best = std::min(best, s);
    }
    return best;
}

struct Round {
    double build = 0, teardown = 0;  // seconds a root (with its child)
    bool whole = true;               // every object was made, and every one went again
};

// The roots built into a world and destroyed as a screen's are, each timed on its own.
Round buildAndTeardown(engine::World& world, int roots) {
    const std::size_t before = world.objectCount();
    std::vector<engine::Object*> made;
    made.reserve(static_cast<std::size_t>(roots));
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < roots; ++i) {
        engine::Object* o = world.buildObject("O" + std::to_string(i), nullptr);
        world.buildObject("C", o);
        made.push_back(o);
    }
    auto t1 = std::chrono::steady_clock::now();
    const bool built = world.objectCount() == before + 2 * static_cast<std::size_t>(roots);
    world.destroyObjects(made);
    auto t2 = std::chrono::steady_clock::now();
    Round r;
    r.build = std::chrono::duration<double>(t1 - t0).count() / roots;
    r.teardown = std::chrono::duration<double>(t2 - t1).count() / roots;
    r.whole = built && world.objectCount() == before;
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

// The sizes take turns, round after round (the small one first in one round,
// the large one first in the next), and each round's two sizes are compared
// with each other, a root against a root: a busy spell of the shared machine
// or a change in its speed falls on both halves of a round alike. The growth
// quoted is the median of the rounds'. Beside the teardown, building the
// same objects: linear by construction, over the same memory, so its growth
// shows what the caches and the allocator alone make of 8x the objects (a
// root of the large screen no longer fits the caches the small one half
// fits: 1.0 to 1.6x in this machine's runs). An erase per root made the
// teardown six times dearer a root at 8x the objects, which the target of
// 2x tells apart from any linear teardown.
THROTTLE_GOAL(teardown_scaling) {
    constexpr int kSmall = 25000, kLarge = 200000, kRounds = 15;
    BareRuntime bare;
    engine::World& world = bare.runtime.world();
    std::vector<double> buildSmall, buildLarge, tearSmall, tearLarge, tearGrowths, buildGrowths;
    bool whole = true;
    for (int round = 0; round < kRounds; ++round) {
        Round small, large;
        for (int turn = 0; turn < 2; ++turn) {
            const bool isLarge = (turn == 0) == (round % 2 == 1);
            (isLarge ? large : small) = buildAndTeardown(world, isLarge ? kLarge : kSmall);
        }
        whole = whole && small.whole && large.whole;
        buildSmall.push_back(small.build);
        buildLarge.push_back(large.build);
        tearSmall.push_back(small.teardown);
        tearLarge.push_back(large.teardown);
        tearGrowths.push_back(large.teardown / small.teardown);
        buildGrowths.push_back(large.build / small.build);
    }
    const double tearGrowth = median(tearGrowths), buildGrowth = median(buildGrowths);
    std::string faults;
    if (!whole) faults += "; a round did not build or destroy every object";
    std::string checkError;
    const double checkSmall = checkSeconds(kSmall, checkError), checkLarge = checkSeconds(kLarge, checkError);
    if (!checkError.empty()) faults += "; check-content: " + checkError;
    reportGoal("teardown_scaling",
               "a root costs " + fmt(tearGrowth) + "x as much to tear down at 8x the objects, " + fmt(buildGrowth) +
                   "x as much to build (" + std::to_string(kSmall) + " roots torn down at " +
                   fmt(median(tearSmall) * 1e9) + " ns a root, " + std::to_string(kLarge) + " at " +
                   fmt(median(tearLarge) * 1e9) + " ns; built at " + fmt(median(buildSmall) * 1e9) + " and " +
                   fmt(median(buildLarge) * 1e9) + " ns; " + std::to_string(kRounds) +
                   " rounds, the sizes in turn; check-content of them " + fmt(checkSmall) + " s and " +
                   fmt(checkLarge) + " s)" + faults,
               "a root's teardown at 8x the objects <= 2x its cost at 1x", faults.empty() && tearGrowth <= 2.0);
}
