// What the scene editor's overlay shows of a spline: the sampled path in
// white, the node-to-handle lines in green, a green dot on every handle and
// a yellow ball on every node. The desktop host draws it in its debug view;
// the running game never does.
#pragma once

#include <vector>

#include "platform/math.h"

class Spline;

struct SplineOverlay {
    struct Segment {
        Vector3 from, to;
        Color color;
    };
    struct Sphere {
        Vector3 center;
        float radius = 0;
        Color color;
    };
    std::vector<Segment> lines;
    std::vector<Sphere> spheres;

    static constexpr Color pathColor{1, 1, 1, 1};
    static constexpr Color controlColor{0, 1, 0, 1};
    static constexpr Color handleColor{0, 1, 0, 1};
    static constexpr float handleRadius = 0.02f;
    static constexpr Color nodeColor{1, 0.92156863f, 0.015686275f, 1};
    static constexpr float nodeRadius = 0.5f;
};

// The overlay of the spline as it stands, rebuilding the path first when a
// node or handle moved or a segment is gone, as a frame would.
SplineOverlay splineOverlay(Spline& spline);
