// Placing the spline movers, side by side on the same path and distances:
// the game's placement (Spline::lineFrom: the mover's own line, known from
// where it stood, or the next, read from the record it is placed from, else
// the constant-time lookup from the distance) against what a careful
// engineer would write instead: each mover's last line, or the next, and
// otherwise a binary search of the running sums of the line lengths
// (std::upper_bound), then the line read; and against the walk from the
// path's start. Paths of 1 000, 10 000 and 100 000 lines, two patterns:
//   - the game's: 51 movers (a prewarmed path's worth) each advanced by a
//     frame's travel with the game's own arithmetic, some coming round the
//     loop to the start meanwhile;
//   - jumps: every mover at a random distance every frame (a prewarm, a
//     changed speed, a rebuilt path).
// Every side must place every mover on the same point in every frame.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/goal.h"
#include "engine/runtime.h"
#include "presentation/Spline.h"

namespace {

constexpr int kMovers = 51;
constexpr float kFrame = 1.0f / 60;
constexpr int kGameFrames = 600;

// A winding path of `segments` pieces of 1 000 lines, built with the authoring operation and bent by moving handles.
struct Path {
    engine::Runtime rt{Services{}};
    Spline* spline = nullptr;
    std::vector<double> ends;  // the search's running sums, added up as the path adds them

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
    }
};

// Every mover's distance in every frame, mover by mover within a frame.
struct Pattern {
    std::vector<float> s;
    int frames = 0;
};

// The movers spread round the path, the first 2.5 s of travel short of its
// end, each advanced as Spline::DrawDraggable advances it: time on by a frame,
// distance from time, both wrapped at the end.
Pattern gamePattern(const Spline& spline) {
    Pattern p;
    p.frames = kGameFrames;
    const float length = spline.totalLength(), speed = spline.MoveSpeed;
    std::vector<float> time(kMovers);
    for (int m = 0; m < kMovers; ++m)
        time[static_cast<std::size_t>(m)] =
            std::fmod(length * static_cast<float>(m) / kMovers + length - 2.5f * speed, length) / speed;
    for (int f = 0; f < p.frames; ++f)
        for (float& t : time) {
            t += kFrame;
            float s = t * speed;
            if (s > length) {
                s = std::fmod(s, length);
                t = std::fmod(t, length / speed);
            }
            p.s.push_back(s);
        }
    return p;
}

// Every mover somewhere else every frame; as many frames at every size as
// the game's pattern has, so both patterns weigh alike in a run.
Pattern jumpPattern(const Spline& spline) {
    Pattern p;
    p.frames = kGameFrames;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0.0f, spline.totalLength());
    for (int k = 0; k < p.frames * kMovers; ++k) p.s.push_back(at(random));
    return p;
}

// One timed pass of every frame; find(mover, s) gives the line of that mover,
// whose start point is read from `lines`, the records that side places from.
// Seconds a frame.
template <class Records, class Find>
double pass(const Pattern& p, const Records& lines, Find&& find, std::vector<Vector3>& placed) {
    placed.assign(p.s.size(), Vector3{});
    double t = bench::secondsOf([&] {
        const float* s = p.s.data();
        Vector3* out = placed.data();
        for (int f = 0; f < p.frames; ++f, s += kMovers, out += kMovers)
            for (int m = 0; m < kMovers; ++m) {
                const int line = find(m, s[m]);
                if (line >= 0) out[m] = lines[static_cast<std::size_t>(line)].From;
            }
        bench::keep(placed.data());
    });
    return t / p.frames;
}

// The baseline: a mover that travels a little each frame is on its last
// line or the next, so those two are tried first against the running sums;
// anywhere else (a jump, the wrap round the loop) the first line whose sum
// ends beyond the distance is found by a binary search (std::upper_bound),
// as the standard library offers it to anyone with a sorted array.
struct Search {
    const std::vector<double>& ends;
    const float total;
    std::vector<std::size_t> at;
    int operator()(int m, float s) {
        if (!(s < total)) return -1;
        const double x = s;
        std::size_t& i = at[static_cast<std::size_t>(m)];
        const std::size_t n = ends.size();
        const bool fromHere = i < n && (i == 0 || ends[i - 1] <= x);
        if (fromHere && x < ends[i]) return static_cast<int>(i);
        if (fromHere && i + 1 < n && x < ends[i + 1]) return static_cast<int>(++i);
        auto it = std::upper_bound(ends.begin(), ends.end(), x);
        if (it == ends.end()) return -1;
        i = static_cast<std::size_t>(it - ends.begin());
        return static_cast<int>(i);
    }
};

struct Sides {
    double ours = 1e30, search = 1e30, walk = 1e30;  // seconds a frame, best round
    bool same = true;
};

Sides measure(const Path& path, const Pattern& p, int rounds, bool withWalk) {
    const Spline& spline = *path.spline;
    Sides r;
    // Every round starts each mover's span where it stood the frame before the first, as movers that have been
    // on the path a while stand.
    std::vector<std::size_t> startLines(kMovers);
    for (int m = 0; m < kMovers; ++m)
        startLines[static_cast<std::size_t>(m)] = static_cast<std::size_t>(std::max(
            0, spline.lineAtByWalk(std::max(0.0f, p.s[static_cast<std::size_t>(m)] - kFrame * spline.MoveSpeed))));
    std::vector<Vector3> ours, search, walk;
    // Rounds interleaved, so that a busy moment of the shared machine hits each side alike.
    for (int round = 0; round < rounds; ++round) {
        std::vector<SplineLineSpan> at;
        for (std::size_t line : startLines) at.push_back(spline.spanOf(static_cast<int>(line)));
        r.ours = std::min(
            r.ours, pass(
                        p, spline.stops(),
                        [&](int m, float s) { return spline.lineFrom(at[static_cast<std::size_t>(m)], s); }, ours));
        Search b{path.ends, spline.totalLength(), startLines};
        r.search = std::min(r.search, pass(p, spline.lines(), b, search));
        if (withWalk && round < 3)
            r.walk =
                std::min(r.walk, pass(
                                     p, spline.lines(), [&](int, float s) { return spline.lineAtByWalk(s); }, walk));
        // Every placement compared, and none may be missing: a side that placed nothing would match another.
        r.same = r.same && ours.size() == p.s.size() && ours == search && (!withWalk || walk.empty() || ours == walk);
    }
    return r;
}

}  // namespace

THROTTLE_GOAL(spline_vs_search) {
    std::string game, jumps, walk, faults;
    bool met = true;
    for (int segments : {1, 10, 100}) {
        const Path path(segments);
        const std::string lines = std::to_string(path.spline->lines().size());
        auto quote = [&](const Sides& r, std::string& text) {
            const double ratio = r.search / r.ours;
            text += (text.empty() ? "" : ", ") + fmt(ratio) + "x at " + lines + " lines (" + fmt(r.ours * 1e6) +
                    " vs " + fmt(r.search * 1e6) + " us a frame)";
            met = met && ratio >= 1.0;
        };
        const bool withWalk = segments == 10;
        const Sides g = measure(path, gamePattern(*path.spline), 150, withWalk);
        quote(g, game);
        if (withWalk) {
            const double ratio = g.walk / g.ours;
            walk = fmt(ratio) + "x the walk from the start at " + lines + " lines";
            met = met && ratio >= 100;
        }
        const Sides j = measure(path, jumpPattern(*path.spline), 50, false);
        quote(j, jumps);
        if (!g.same || !j.same)
            faults += "; at " + lines + " lines the sides placed the movers differently" +
                      (g.same ? " (jumps)" : " (the game's pattern)");
    }
    reportGoal("spline_vs_search",
               std::to_string(kMovers) +
                   " movers, against each mover's last line or the next, else a binary search of the running sums "
                   "(std::upper_bound): " +
                   "the game's pattern " + game + "; jumps " + jumps + "; " + walk + faults,
               ">= 1.0x the search in both patterns at 1 000, 10 000 and 100 000 lines, >= 100x the walk at "
               "10 000, same positions",
               met && faults.empty());
}
