// Animations started by enabling their animator.
#pragma once

#include "platform/component.h"

class Animator : public Component {
public:
    // True from enabling until the animation has played to its end.
    virtual bool isPlaying() const = 0;
};
