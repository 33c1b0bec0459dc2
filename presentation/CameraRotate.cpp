/*
 * Keeps a requested yaw, pitch and distance apart from the eased ones the camera shows. Init seeds
 * both sets from the camera's pose; each late frame adds input to the requested values, moves the
 * shown ones part of the way, and places the camera back from the target along its eased forward
 * direction.
 */
#include "presentation/CameraRotate.h"

#include <cmath>

#include "platform/services.h"
#include "platform/touch_input.h"

namespace {
// The fixed step the input gains and the easing were tuned for.
constexpr float kStep = 0.02f;

// Angle from a to b in degrees, negative when the turn about `axis` is clockwise.
float signedAngle(Vector3 a, Vector3 b, Vector3 axis) {
    // The angle itself carries no sign; the cross product's side of the axis supplies it. Parallel
    // or opposite vectors give a zero cross product and stay positive.
    float unsignedDeg = Vector3::angle(a, b);
    return Vector3::dot(axis, Vector3::cross(a, b)) < 0 ? -unsignedDeg : unsignedDeg;
}

// Without an input service every axis reads 0, so easing goes on towards the last request.
float axisValue(std::string_view name) { return services().input ? services().input->axis(name) : 0.0f; }
}  // namespace

// With limits -80..80, -370 becomes -10 and 400 becomes 40, while 800 wraps only to 440 and ends
// at 80.
float CameraRotate::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    if (angle < min) return min;
    return std::fmin(angle, max);
}

void CameraRotate::Init() {
    SceneObject& cam = gameObject();
    if (!targetObject) {
        if (Scene* scene = services().scene) {
            SceneObject* target = scene->createObject("Cam Target");
            target->setPosition(cam.position() + cam.forward() * averageDistance);
            targetObject = target;
        }
    }
    // Every run drops the user's zoom and returns to averageDistance.
    currentDistance = desiredDistance = averageDistance;
    position = cam.position();
    rotation = currentRotation = desiredRotation = cam.rotation();
    // Signed angles: a camera placed at a negative yaw or pitch starts where
    // it was put. Unsigned ones would swing it to the mirrored angle.
    xDeg = signedAngle(Vector3::right(), cam.right(), Vector3::up());
    yDeg = signedAngle(Vector3::up(), cam.up(), cam.right());
    if (SceneObject* target = targetObject.get())
        position = target->position() - (rotation * Vector3::forward() * currentDistance + targetOffset);
}

void CameraRotate::onLateFrame() {
    SceneObject& cam = gameObject();
    TouchInput* input = services().input;
    // At the default zoomSpeed, one unit of Mouse Y changes the distance by a tenth: 5 becomes
    // 4.5.
    if (input && input->pointerHeld(2) && input->key(keys::leftAlt) && input->key(keys::leftControl))
        desiredDistance += axisValue("Mouse Y") * -kStep * zoomSpeed * 0.125f * std::fabs(desiredDistance);

    xDeg += axisValue("Mouse X") * xSpeed * kStep;
    yDeg -= axisValue("Mouse Y") * ySpeed * kStep;
    yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));

    desiredRotation = Quaternion::euler(yDeg, xDeg, 0);
    currentRotation = cam.rotation();
    // The default 5 gives 0.1, a tenth of the remaining gap per frame; the clamp prevents
    // overshoot at large rates.
    float t = mathf::clamp01(zoomDampening * kStep);
    rotation = Quaternion::nlerp(currentRotation, desiredRotation, t);
    cam.setRotation(rotation);
    idleTimer = idleSmooth = 0;

    // Scaling by the distance makes zoom steps finer close up. A scroll of 0.1 at distance 5 takes
    // off 0.4.
    desiredDistance -= axisValue("Mouse ScrollWheel") * kStep * zoomSpeed * std::fabs(desiredDistance);
    desiredDistance = mathf::clamp(desiredDistance, minDistance, maxDistance);
    currentDistance += (desiredDistance - currentDistance) * t;

    // With no target (no scene to make one in) the camera only turns.
    SceneObject* target = targetObject.get();
    if (!target) return;
    // Uses the eased rotation just set on the camera, so position and view direction agree in
    // mid-turn.
    position = target->position() - (rotation * Vector3::forward() * currentDistance + targetOffset);
    cam.setPosition(position);
}

void CameraRotate::declare(ClassDecl<CameraRotate>& d) {
    // Data and by-name calls find members through these strings, so renaming one breaks its users.
    d.field("targetObject", &CameraRotate::targetObject)
        .field("targetOffset", &CameraRotate::targetOffset)
        .field("averageDistance", &CameraRotate::averageDistance)
        .field("maxDistance", &CameraRotate::maxDistance)
        .field("minDistance", &CameraRotate::minDistance)
        .field("xSpeed", &CameraRotate::xSpeed)
        .field("ySpeed", &CameraRotate::ySpeed)
        .field("yMinLimit", &CameraRotate::yMinLimit)
        .field("yMaxLimit", &CameraRotate::yMaxLimit)
        .field("zoomSpeed", &CameraRotate::zoomSpeed)
        .field("panSpeed", &CameraRotate::panSpeed)
        .field("zoomDampening", &CameraRotate::zoomDampening)
        .field("rotateOnOff", &CameraRotate::rotateOnOff)
        .method("Init", &CameraRotate::Init);
}

THROTTLE_COMPONENT(CameraRotate)
