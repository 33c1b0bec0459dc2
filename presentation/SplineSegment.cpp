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

void SplineSegment::declare(ClassDecl<SplineSegment>& d) { d.field("H1", &SplineSegment::H1).field("H2", &SplineSegment::H2); }

THROTTLE_COMPONENT(SplineSegment)
