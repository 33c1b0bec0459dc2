/*
 * Takes each spline's overlay from world space to window pixels and adds it to the ImGui draw
 * list. Points go through project, and whatever rests on a point without a projection is left out.
 * The matrix, field of view and window must belong to the same view, since ball sizes use the last
 * two and positions the matrix.
 */
#include "desktop/spline_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/scene_object.h"
#include "presentation/Spline.h"
#include "presentation/SplineOverlay.h"

namespace desktop {
namespace {

ImU32 colour(Color c) {
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

struct Projected {
    ImVec2 at;
    float w;  // clip w: the distance in front of the camera
};

// A point in front of the camera, in window pixels; none behind it.
std::optional<Projected> project(const Mat4& viewProj, Vector3 p, Vector2 window) {
    float c[4];
    viewProj.apply(p.x, p.y, p.z, c);
    if (c[3] <= 0.05f) return std::nullopt;
    return Projected{{(c[0] / c[3] * 0.5f + 0.5f) * window.x, (0.5f - c[1] / c[3] * 0.5f) * window.y}, c[3]};
}
}  // namespace

int drawSplineOverlays(const Scene& scene, const Mat4& viewProj, float fovY, Vector2 window, ImDrawList& dl) {
    // Pixels covered by one unit at distance 1: a window 720 high at 60 degrees gives 360 / 0.577
    // = 624, so a ball of radius 0.5 at distance 10 gets a 31-pixel radius.
    const float focal = window.y * 0.5f / std::tan(fovY * mathf::degToRad * 0.5f);
    int drawn = 0;
    for (Spline* spline : scene.findObjectsOfType<Spline>()) {
        SplineOverlay overlay = splineOverlay(*spline);
        for (const auto& line : overlay.lines) {
            auto a = project(viewProj, line.from, window), b = project(viewProj, line.to, window);
            // A line with one end behind the camera is dropped whole, not clipped.
            if (a && b) dl.AddLine(a->at, b->at, colour(line.color), 2.0f);
        }
        for (const auto& ball : overlay.spheres)
            if (auto c = project(viewProj, ball.center, window))
                dl.AddCircleFilled(c->at, std::max(3.0f, ball.radius * focal / c->w), colour(ball.color));
        ++drawn;
    }
    return drawn;
}

}  // namespace desktop
