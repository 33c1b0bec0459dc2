// Placing the spline movers: the walk over the sampled lines from the path's
// start against the binary search over their cumulative ends, on the same
// path and distances in one run. 51 movers (a prewarmed path's worth) spread
// over a 10-segment path of 10 000 lines; every frame advances them by one
// frame's travel and places each one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/goal.h"
#include "engine/runtime.h"
#include "presentation/Spline.h"

namespace {

constexpr int kMovers = 51;
constexpr int kSegments = 10;
constexpr float kFrame = 1.0f / 60;

// A winding 10-segment path, built with the authoring operation and bent by moving handles.
struct Bench {
    engine::Runtime rt{Services{}};
    Spline* spline = nullptr;

    Bench() {
        SceneObject* root = rt.world().createObject("Path");
        spline = root->addComponent<Spline>();
        spline->NewNodeOffset = 10;
        spline->PreWarmTime = 0;  // no template yet either: nothing spawns until a case asks for it
        for (int i = 0; i < kSegments; ++i) {
            spline->AddNode();
            SplineSegment& seg = *spline->Segments.back();
            float side = (i % 2 ? 1.0f : -1.0f) * 4;
            seg.H1->gameObject().setPosition(seg.H1->gameObject().position() + Vector3{side, 1, 0});
            seg.H2->gameObject().setPosition(seg.H2->gameObject().position() + Vector3{-side, 0, 0});
        }
        rt.frame(kFrame);
    }
    // Distances of the movers at frame f: evenly spread, moving at the spline's speed.
    void distances(int f, std::vector<float>& s) const {
        float total = spline->totalLength();
        for (int i = 0; i < kMovers; ++i)
            s[static_cast<std::size_t>(i)] =
                std::fmod(total * static_cast<float>(i) / kMovers + f * kFrame * spline->MoveSpeed, total);
    }
};

// The best of `repeats` timed passes over the frames, in seconds a frame.
template <class Find>
double secondsPerFrame(const Bench& b, int frames, int repeats, Find find, std::vector<Vector3>& placed) {
    std::vector<float> s(static_cast<std::size_t>(frames) * kMovers);
    std::vector<float> frame(kMovers);
    for (int f = 0; f < frames; ++f) {
        b.distances(f, frame);
        std::copy(frame.begin(), frame.end(), s.begin() + static_cast<std::ptrdiff_t>(f) * kMovers);
    }
    placed.assign(s.size(), {});
    const auto& lines = b.spline->lines();
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < s.size(); ++k) {
            int line = find(s[k]);
            if (line >= 0) placed[k] = lines[static_cast<std::size_t>(line)].From;
        }
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(placed.data());
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count() / frames);
    }
    return best;
}

void BM_SplineFrameWithMovers(benchmark::State& state) {
    Bench b;
    SceneObject* mover = b.rt.world().createObject("Mover");
    mover->addComponent("ParticleEffect");  // keeps each copy alive on the path
    b.spline->DraggablePrefab = mover;
    b.spline->PreWarmTime = 100;
    b.spline->SpawnCount = kMovers;  // what the prewarm spawns
    b.rt.frame(kFrame);
    for (auto _ : state) b.rt.frame(kFrame);
    state.counters["movers"] = static_cast<double>(b.spline->contexts().size());
}
BENCHMARK(BM_SplineFrameWithMovers);

}  // namespace

THROTTLE_GOAL(spline_placement) {
    Bench b;
    const int frames = 600;
    std::vector<Vector3> walked, searched;
    double walk = secondsPerFrame(b, frames, 3, [&](float s) { return b.spline->lineAtByWalk(s); }, walked);
    double search = secondsPerFrame(b, frames, 50, [&](float s) { return b.spline->lineAt(s); }, searched);
    bool same = walked == searched;
    double ratio = walk / search;
    std::printf("spline placement: %d movers, %zu lines, walk %.1f us/frame, search %.2f us/frame, positions %s\n",
                kMovers, b.spline->lines().size(), walk * 1e6, search * 1e6, same ? "identical" : "DIFFER");
    reportGoal("spline placement per frame", fmt(ratio) + "x faster than the walk" + (same ? "" : " (positions differ)"),
               ">= 100x, same positions", same && ratio >= 100);
}
