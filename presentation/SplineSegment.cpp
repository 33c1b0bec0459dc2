#include "presentation/SplineSegment.h"

namespace {
// Reads and clears one object's moved flag.
bool takeChanged(SceneObject* o) {
    if (!o || !o->hasChanged()) return false;
    o->setHasChanged(false);
    return true;
}
}  // namespace

bool SplineSegment::Changed() {
    // Every flag is read, so none stays set for a later frame.
    bool node = takeChanged(&gameObject());
    bool h1 = takeChanged(H1 ? &H1->gameObject() : nullptr);
    bool h2 = takeChanged(H2 ? &H2->gameObject() : nullptr);
    return node || h1 || h2;
}

// A segment whose handle is gone still draws (the path treats the handle as
// lying on its end point), but in screen data a missing one is a slip.
void SplineSegment::check(DataProblems& out) const {
    if (!H1) out.push_back({"H1", "a SplineHandle near the segment's start"});
    if (!H2) out.push_back({"H2", "a SplineHandle near the segment's end"});
}

void SplineSegment::declare(ClassDecl<SplineSegment>& d) {
    d.field("H1", &SplineSegment::H1).field("H2", &SplineSegment::H2).validate(&SplineSegment::check);
}

THROTTLE_COMPONENT(SplineSegment)
