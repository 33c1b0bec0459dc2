// Placing the spline movers, side by side on the same path and distances:
// the game's placement (each mover looks for its line from the one it stood
// on last) against a plain cursor that searches on line by line from there,
// which is what a careful engineer would write, and against the walk from
// the path's start. 51 movers (a prewarmed path's worth) spread over paths
// of 1 000, 10 000 and 100 000 lines; every frame advances them by one
// frame's travel and places each one. Every side must place every mover on
// the same point in every frame.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench/goal.h"
#include "engine/runtime.h"
#include "presentation/Spline.h"

namespace {

constexpr int kMovers = 51;
constexpr float kFrame = 1.0f / 60;
constexpr int kFrames = 600;

// A winding path of `segments` pieces of 1 000 lines, built with the authoring operation and bent by moving handles.
struct Path {
    engine::Runtime rt{Services{}};
    Spline* spline = nullptr;
    std::vector<double> ends;  // the cursor's running sums, added up as the path adds them
    std::vector<float> s;      // every mover's distance in every frame

    explicit Path(int segments) {
        SceneObject* root = rt.world().createObject("Path");
        spline = root->addComponent<Spline>();
        spline->NewNodeOffset = 10;
        spline->PreWarmTime = 0;  // and no template: nothing spawns
        for (int i = 0; i < segments; ++i) {
            spline->AddNode();
            SplineSegment& seg = *spline->Segments.back();
            float side = (i % 2 ? 1.0f : -1.0f) * 4;
            seg.H1->gameObject().setPosition(seg.H1->gameObject().position() + Vector3{side, 1, 0});
            seg.H2->gameObject().setPosition(seg.H2->gameObject().position() + Vector3{-side, 0, 0});
        }
        rt.frame(kFrame);
        double total = 0;
        for (const Spline::Line& l : spline->lines()) ends.push_back(total += l.Length);
        const float length = spline->totalLength();
        // Movers run at the spline's speed; on the short path some of them come round to the start meanwhile.
        s.resize(static_cast<std::size_t>(kFrames) * kMovers);
        for (int f = 0; f < kFrames; ++f)
            for (int i = 0; i < kMovers; ++i)
                s[static_cast<std::size_t>(f * kMovers + i)] = std::fmod(
                    length * static_cast<float>(i) / kMovers + static_cast<float>(f) * kFrame * spline->MoveSpeed,
                    length);
    }
};

// One timed pass of every frame; find(mover, s) gives the line of that mover.
template <class Find>
double pass(const Path& p, Find&& find, std::vector<Vector3>& placed) {
    const auto& lines = p.spline->lines();
    placed.assign(p.s.size(), Vector3{});
    double t = bench::secondsOf([&] {
        for (std::size_t k = 0; k < p.s.size(); ++k) {
            const int line = find(static_cast<int>(k % kMovers), p.s[k]);
            if (line >= 0) placed[k] = lines[static_cast<std::size_t>(line)].From;
        }
        bench::keep(placed.data());
    });
    return t / kFrames;
}

struct SizeResult {
    std::size_t lines = 0;
    double ours = 1e30, cursor = 1e30, walk = 1e30;  // seconds a frame
    bool same = true;
};

SizeResult measure(int segments, bool withWalk) {
    Path p(segments);
    const Spline& spline = *p.spline;
    const std::vector<double>& ends = p.ends;
    const float total = spline.totalLength();
    SizeResult r;
    r.lines = spline.lines().size();
    std::vector<Vector3> ours, cursor, walk;
    // Rounds interleaved; each side starts every round from the lines of the frame before the first, as movers
    // that have been on the path a while do.
    std::vector<int> startLines(kMovers);
    for (int m = 0; m < kMovers; ++m)
        startLines[static_cast<std::size_t>(m)] = std::max(
            0, spline.lineAtByWalk(std::max(0.0f, p.s[static_cast<std::size_t>(m)] - kFrame * spline.MoveSpeed)));
    for (int round = 0; round < 30; ++round) {
        std::vector<int> hints = startLines;
        r.ours = std::min(r.ours, pass(
                                      p,
                                      [&](int m, float s) {
                                          int& hint = hints[static_cast<std::size_t>(m)];
                                          const int i = spline.lineFrom(hint, s);
                                          if (i >= 0) hint = i;
                                          return i;
                                      },
                                      ours));
        std::vector<int> at = startLines;
        r.cursor = std::min(r.cursor, pass(
                                          p,
                                          [&](int m, float s) {
                                              // On from the last line; back to the start when the distance went behind
                                              // it (the mover came round).
                                              if (!(s < total)) return -1;
                                              const double x = s;
                                              const std::size_t n = ends.size();
                                              std::size_t i = static_cast<std::size_t>(at[static_cast<std::size_t>(m)]);
                                              if (i > 0 && ends[i - 1] > x) i = 0;
                                              while (i < n && ends[i] <= x) ++i;
                                              if (i == n) return -1;
                                              at[static_cast<std::size_t>(m)] = static_cast<int>(i);
                                              return static_cast<int>(i);
                                          },
                                          cursor));
        if (withWalk && round < 3)
            r.walk = std::min(r.walk, pass(
                                          p, [&](int, float s) { return spline.lineAtByWalk(s); }, walk));
        r.same = r.same && ours == cursor && (!withWalk || walk.empty() || ours == walk);
    }
    return r;
}

}  // namespace

THROTTLE_GOAL(spline_vs_cursor) {
    std::string text, faults;
    bool met = true;
    for (int segments : {1, 10, 100}) {
        const bool withWalk = segments == 10;
        SizeResult r = measure(segments, withWalk);
        const double vsCursor = r.cursor / r.ours;
        text += (text.empty() ? "" : ", ") + fmt(vsCursor) + "x at " + std::to_string(r.lines) + " lines (" +
                fmt(r.ours * 1e6) + " vs " + fmt(r.cursor * 1e6) + " us a frame)";
        met = met && vsCursor >= 1.0;
        if (withWalk) {
            const double vsWalk = r.walk / r.ours;
            text += "; " + fmt(vsWalk) + "x the walk from the start at " + std::to_string(r.lines) + " lines";
            met = met && vsWalk >= 100;
        }
        if (!r.same) faults += "; at " + std::to_string(r.lines) + " lines the sides placed the movers differently";
    }
    reportGoal("spline_vs_cursor",
               std::to_string(kMovers) + " movers, against a cursor searching on from the last line " + text + faults,
               ">= 1.0x the cursor at 1 000, 10 000 and 100 000 lines, >= 100x the walk at 10 000, same positions",
               met && faults.empty());
}
