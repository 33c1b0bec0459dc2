// Makes its button click when pressed, for buttons whose own handlers are
// silent: after the wired calls of a press it plays the click sound, unless
// one has sounded in that frame already (a handler that clicks by itself).
#pragma once

#include "platform/component.h"

class ClickSound : public Component {
public:
    void onCreate() override;
    static void declare(ClassDecl<ClickSound>& d);
};
