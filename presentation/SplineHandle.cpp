/*
 * Makes a joint smooth by swinging the opposite handle into line, using links that Spline::Init
 * must have set first.
 */
#include "presentation/SplineHandle.h"

void SplineHandle::SnapOppositeToAxis() {
    SceneObject* origin = Origin.get();
    SceneObject* opposite = Opposite.get();
    if (!origin || !opposite) return;
    Vector3 o = origin->position();
    Vector3 d = (gameObject().position() - o).normalized();
    float r = Vector3::distance(opposite->position(), o);
    // With the joint at 0, this handle at x = 2 and the opposite at y = 3, the opposite lands at x
    // = -3.
    opposite->setPosition(o - d * r);
}

void SplineHandle::declare(ClassDecl<SplineHandle>& d) {
    d.field("Origin", &SplineHandle::Origin)
        .field("Opposite", &SplineHandle::Opposite)
        .method("SnapOppositeToAxis", &SplineHandle::SnapOppositeToAxis);
}

THROTTLE_COMPONENT(SplineHandle)
