// Drag to look: while the primary pointer is held, horizontal drag turns the
// object about the vertical axis and vertical drag tilts it. The pitch has
// soft limits: at or past one, only drags back towards the range apply.
#pragma once

#include "platform/component.h"

class rotationCamera : public Component {
public:
    float MinX = 0;      // lower soft limit of the pitch, degrees
    float MaxX = 80.0f;  // upper soft limit of the pitch, degrees
    float Speed = 1.0f;  // degrees per unit of axis input

    void onStart() override;
    void onFrame() override;

    // The angles applied each frame, in degrees (the pitch as read at start, so 350 for 10 up).
    float yaw() const { return rotX; }
    float pitch() const { return rotY; }

    static void declare(ClassDecl<rotationCamera>& d);

private:
    Vector3 startRotation;
    float rotX = 0;
    float rotY = 0;
};
