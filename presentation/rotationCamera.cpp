#include "presentation/rotationCamera.h"

#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/touch_input.h"

void rotationCamera::onStart() {
    // Angles as the platform reports them, in [0, 360): a slight upward tilt
    // reads as about 350, above MaxX, so only downward drags apply at first.
    startRotation = gameObject().eulerAngles();
    rotX = startRotation.y;
    rotY = startRotation.x;
}

void rotationCamera::onFrame() {
    TouchInput* input = services().input;
    if (input && input->pointerHeld(0)) {
        rotX += input->axis("Mouse X") * Speed;
        float a = input->axis("Mouse Y");
        if (MinX < rotY && rotY < MaxX) {
            rotY -= a * Speed;
        } else {
            if (rotY <= MinX && a < 0) rotY -= a * Speed;
            if (rotY >= MaxX && a > 0) rotY -= a * Speed;
        }
    }
    gameObject().setEulerAngles({rotY, rotX, 0});
}

void rotationCamera::declare(ClassDecl<rotationCamera>& d) {
    d.field("MinX", &rotationCamera::MinX).field("MaxX", &rotationCamera::MaxX).field("Speed", &rotationCamera::Speed);
}

THROTTLE_COMPONENT(rotationCamera)
