// The spline editor's overlay in the debug view: every spline's sampled
// path, its node-to-handle lines, handle dots and node balls, projected
// through the drawn camera.
#pragma once

#include "desktop/mat4.h"
#include "platform/math.h"

class Scene;
struct ImDrawList;

namespace desktop {

// Draws the overlay of every live spline; returns how many were drawn.
// `fovY` is the drawn camera's vertical field of view, in degrees.
int drawSplineOverlays(const Scene& scene, const Mat4& viewProj, float fovY, Vector2 window, ImDrawList& dl);

}  // namespace desktop
