// A control point of a spline segment, on its own handle object. The path
// build links each handle to the joint it turns about and to the handle on
// the other side of that joint, so a joint can be made smooth.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/scene_object.h"

class SplineHandle : public Component {
public:
    Ref<SceneObject> Origin;    // the joint this handle turns about; set by Spline::Init
    Ref<SceneObject> Opposite;  // the handle across that joint; set by Spline::Init

    // Moves Opposite onto the line from this handle through Origin, on the
    // far side, keeping its distance to Origin. Nothing happens while either link is missing.
    void SnapOppositeToAxis();

    static void declare(ClassDecl<SplineHandle>& d);
};
