/*
 * Flattens a spline's polyline, control lines, nodes and handles into coloured lines and spheres.
 */
#include "presentation/SplineOverlay.h"

#include "platform/scene_object.h"
#include "presentation/Spline.h"

SplineOverlay splineOverlay(Spline& spline) {
    // Comes before the reads below, since it can rebuild both line lists and drop segments that
    // are gone.
    spline.refresh();
    SplineOverlay out;
    // Three segments, for example, give 3000 path lines and 6 control lines.
    out.lines.reserve(spline.lines().size() + spline.controls().size());
    for (const Spline::Line& l : spline.lines()) out.lines.push_back({l.From, l.To, SplineOverlay::pathColor});
    for (const Spline::Line& l : spline.controls()) out.lines.push_back({l.From, l.To, SplineOverlay::controlColor});
    for (const Ref<SplineSegment>& seg : spline.Segments) {
        if (!seg) continue;
        // A segment may lack either handle; its node still gets a ball.
        for (const Ref<SplineHandle>& h : {seg->H1, seg->H2})
            if (h)
                out.spheres.push_back(
                    {h->gameObject().position(), SplineOverlay::handleRadius, SplineOverlay::handleColor});
        out.spheres.push_back({seg->gameObject().position(), SplineOverlay::nodeRadius, SplineOverlay::nodeColor});
    }
    return out;
}
