// A pointer at the screen's edge toward what the level is about, the enemy
// of a takedown or the finish of a chase, shown only while that is out of
// the camera's view. It is placed by anchors (fractions of the canvas), so
// it hugs the edge whatever the window's shape.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/math.h"
#include "platform/ui_widgets.h"

class SceneObject;

// Where the pointer goes for a target seen from a camera pose.
struct PointerPlacement {
    bool inView = false;
    Vector2 edge;       // on the canvas border, each axis -1..1 (x right, y up); meaningless in view
    std::string glyph;  // ">", "<", "^" or "v": the main direction on screen
};

// `fovDegrees` is the vertical field of view, `aspect` width over height;
// `inset` (0..1) shrinks the view that counts as seeing the target, so a
// target at the very border still gets its pointer.
PointerPlacement placePointer(Vector3 cameraPosition, Quaternion cameraRotation, float fovDegrees, float aspect,
                              Vector3 target, float inset = 0.9f);

class TargetPointer : public Component {
public:
    Ref<SceneObject> camera;  // the view the target is judged from
    float fieldOfView = 48;   // vertical degrees, as the camera's
    Ref<SceneObject> arrow;   // the pointer, moved to the edge (anchors) and shown or hidden
    Ref<Text> glyph;          // the arrow's direction sign
    Ref<Text> distance;       // "85 m"; optional
    float margin = 70;        // reference units between the pointer's centre and the edge

    void onFrame() override;
    // The enemy's or the finish's object in the level being played, or null
    // (a level with neither, a visit without a level, the target hidden).
    SceneObject* target();

    static void declare(ClassDecl<TargetPointer>& d);

private:
    Ref<SceneObject> target_;
    Ref<SceneObject> searched_;  // the level object the target was looked for in
    int shownMetres_ = -1;
};
