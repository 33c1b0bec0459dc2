// Moves its object at a constant world velocity, for ever.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

class Movement : public Component {
public:
    Vector3 movementVector;  // world units per second

    void onFrame() override;

    static void declare(ClassDecl<Movement>& d) { d.field("movementVector", &Movement::movementVector); }
};
