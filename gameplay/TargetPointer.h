// A pointer toward what the level is about, the enemy of a takedown or the
// finish of a chase, shown only while that is out of the camera's view: an
// arrow turned toward it with the distance under it, kept wholly inside a
// frame that the gauges, the buttons and the driving controls leave free
// (its insets from the canvas's edges are fields, one set for a wide
// window and one for a narrow one, where the controls sit higher). While
// the target is in view a marker floats over it instead.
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
    float angle = 0;    // the direction on screen, degrees anticlockwise from pointing right
    Vector2 onScreen;   // in view: where the target is, each axis -1..1 from the centre (x right, y up)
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
    Ref<SceneObject> arrow;   // the pointer, moved along its parent's edge (anchors) and shown or hidden
    Ref<Text> glyph;          // the arrow's direction sign; optional
    Ref<Image> icon;          // the arrow's picture, turned toward the target; optional
    Ref<Text> distance;       // "85 m"; optional
    float margin = 0;         // reference units between the pointer's box and its frame's edge
    // The frame the pointer moves in is the arrow's parent, set from these
    // insets (reference units from the canvas's left and bottom, right and
    // top edges) each frame; the narrow set applies on a canvas narrower
    // than `narrowBelow` units (a phone held upright).
    Vector2 insetMin{0, 0};
    Vector2 insetMax{0, 0};
    Vector2 narrowInsetMin{0, 0};
    Vector2 narrowInsetMax{0, 0};
    float narrowBelow = 900;
    Ref<SceneObject> marker;  // shown over the target while it is in view (a child of a full-canvas object); optional
    float markerHeight = 3;   // metres above the target's origin the marker points at

    void onFrame() override;
    // Puts the frame in place for a window of this aspect, and the arrow on
    // its edge at `edge` (each axis -1..1, one of them at +-1).
    void place(Vector2 edge, float aspect);
    // The enemy's or the finish's object in the level being played, or null
    // (a level with neither, a visit without a level, the target hidden).
    SceneObject* target();

    static void declare(ClassDecl<TargetPointer>& d);

private:
    Ref<SceneObject> target_;
    Ref<SceneObject> searched_;  // the level object the target was looked for in
    int shownMetres_ = -1;
};
