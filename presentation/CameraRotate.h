// An orbit camera: circles a target under drag input, zooms with the scroll
// wheel (and with Ctrl+Alt+middle-drag on desktop), and eases towards the
// requested angles and distance every frame. The gains and the easing use a
// fixed 0.02 s step, so the feel does not depend on the frame rate.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/scene_object.h"

class CameraRotate : public Component {
public:
    Ref<SceneObject> targetObject;  // the point orbited; made ("Cam Target") when absent
    Vector3 targetOffset;           // subtracted from the computed camera position
    float averageDistance = 5.0f;
    float maxDistance = 20.0f;
    float minDistance = 0.6f;
    float xSpeed = 200.0f;
    float ySpeed = 200.0f;
    int yMinLimit = -80;
    int yMaxLimit = 80;
    int zoomSpeed = 40;
    float panSpeed = 0.3f;       // kept for the screens' data; the orbit does not pan
    float zoomDampening = 5.0f;  // easing rate of rotation and distance
    float rotateOnOff = 1.0f;    // kept for the screens' data

    // Takes the starting angles and distance from the camera's pose, making
    // the target when there is none. Runs at start and on every enable.
    void Init();
    // Wraps the angle once into [-360, 360] and clamps it to [min, max].
    static float ClampAngle(float angle, float min, float max);

    void onEnable() override { Init(); }
    void onStart() override { Init(); }
    void onLateFrame() override;

    // The requested angles in degrees (yaw unbounded) and the eased and requested distances.
    float yaw() const { return xDeg; }
    float pitch() const { return yDeg; }
    float distance() const { return currentDistance; }
    float requestedDistance() const { return desiredDistance; }

    static void declare(ClassDecl<CameraRotate>& d);

private:
    float xDeg = 0;
    float yDeg = 0;
    float currentDistance = 0;
    float desiredDistance = 0;
    Quaternion currentRotation;
    Quaternion desiredRotation;
    Quaternion rotation;
    Vector3 position;
    float idleTimer = 0;
    float idleSmooth = 0;
};
