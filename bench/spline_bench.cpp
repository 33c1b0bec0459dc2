// Placing the spline movers, side by side on the same path and distances:
// the game's placement (Spline::lineFrom: the mover's own line, known from
// where it stood, or the next, read from the record it is placed from, else
// the constant-time lookup from the distance) against what a careful
// engineer would write instead, a cursor that remembers each mover's last
// line and searches on from it in either direction (from the start when
// that is nearer) over the running sums of the line lengths, then reads the
// line; and against the walk from the path's start. Paths of 1 000, 10 000
// and 100 000 lines, two patterns:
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
    std::vector<double> ends;  // the cursor's running sums, added up as the path adds them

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

// Every mover somewhere else every frame; frames enough for the cursor's
// walks to take about as long as the game's pattern does at every size.
Pattern jumpPattern(const Spline& spline) {
    Pattern p;
    p.frames = std::max(6, static_cast<int>(600'000 / spline.lines().size()));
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

// The cursor: each mover's last line, and the search on from it, forwards or
// backwards, or forwards from the start when that is the shorter way.
struct Cursor {
    const std::vector<double>& ends;
    const float total;
    std::vector<std::size_t> at;
    int operator()(int m, float s) {
        if (!(s < total)) return -1;
        const double x = s;
        const std::size_t n = ends.size();
        std::size_t i = at[static_cast<std::size_t>(m)];
        if (i > 0 && ends[i - 1] > x) {
            if (x < ends[i - 1] - x)
                i = 0;
            else
                while (i > 0 && ends[i - 1] > x) --i;
        }
        while (i < n && ends[i] <= x) ++i;
        if (i == n) return -1;
        at[static_cast<std::size_t>(m)] = i;
        return static_cast<int>(i);
    }
};

struct Sides {
    double ours = 1e30, cursor = 1e30, walk = 1e30;  // seconds a frame, best round
    bool same = true;
};

Sides measure(const Path& path, const Pattern& p, int rounds, bool withWalk) {
    const Spline& spline = *path.spline;
    Sides r;
    // Every round starts the cursor where the movers stood the frame before the first, as movers that have been
    // on the path a while stand.
    std::vector<std::size_t> startLines(kMovers);
    for (int m = 0; m < kMovers; ++m)
        startLines[static_cast<std::size_t>(m)] = static_cast<std::size_t>(std::max(
            0, spline.lineAtByWalk(std::max(0.0f, p.s[static_cast<std::size_t>(m)] - kFrame * spline.MoveSpeed))));
    std::vector<Vector3> ours, cursor, walk;
    // Rounds interleaved, so that a busy moment of the shared machine hits each side alike.
    for (int round = 0; round < rounds; ++round) {
        std::vector<SplineLineSpan> at;
        for (std::size_t line : startLines) at.push_back(spline.spanOf(static_cast<int>(line)));
        r.ours = std::min(
            r.ours, pass(
                        p, spline.stops(),
                        [&](int m, float s) { return spline.lineFrom(at[static_cast<std::size_t>(m)], s); }, ours));
        Cursor c{path.ends, spline.totalLength(), startLines};
        r.cursor = std::min(r.cursor, pass(p, spline.lines(), c, cursor));
        if (withWalk && round < 3)
            r.walk =
                std::min(r.walk, pass(
                                     p, spline.lines(), [&](int, float s) { return spline.lineAtByWalk(s); }, walk));
        r.same = r.same && ours == cursor && (!withWalk || walk.empty() || ours == walk);
    }
    return r;
}

}  // namespace

THROTTLE_GOAL(spline_vs_cursor) {
    std::string game, jumps, walk, faults;
    bool met = true;
    for (int segments : {1, 10, 100}) {
        const Path path(segments);
        const std::string lines = std::to_string(path.spline->lines().size());
        auto quote = [&](const Sides& r, std::string& text) {
            const double ratio = r.cursor / r.ours;
            text += (text.empty() ? "" : ", ") + fmt(ratio) + "x at " + lines + " lines (" + fmt(r.ours * 1e6) +
                    " vs " + fmt(r.cursor * 1e6) + " us a frame)";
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
        const Sides j = measure(path, jumpPattern(*path.spline), 5, false);
        quote(j, jumps);
        if (!g.same || !j.same)
            faults += "; at " + lines + " lines the sides placed the movers differently" +
                      (g.same ? " (jumps)" : " (the game's pattern)");
    }
    reportGoal("spline_vs_cursor",
               std::to_string(kMovers) + " movers, against a cursor searching on from each one's last line: " +
                   "the game's pattern " + game + "; jumps " + jumps + "; " + walk + faults,
               ">= 1.0x the cursor in both patterns at 1 000, 10 000 and 100 000 lines, >= 100x the walk at 10 000, "
               "same positions",
               met && faults.empty());
}
