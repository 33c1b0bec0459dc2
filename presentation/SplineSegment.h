// One cubic Bezier piece of a spline path, on its node object: the node is
// the segment's end point, H1 and H2 its control points near the start and
// near the end. The start is the previous node, or the Spline object itself.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"
#include "presentation/SplineHandle.h"

class SplineSegment : public Component {
public:
    Ref<SplineHandle> H1;
    Ref<SplineHandle> H2;

    // True when the node or either handle moved since the last call; clears all three flags.
    bool Changed();

    static void declare(ClassDecl<SplineSegment>& d);

private:
    void check(DataProblems& out) const;
};
