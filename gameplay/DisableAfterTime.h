// Hides its own object `time` seconds of game time after each showing.
#pragma once

#include "platform/component.h"

class DisableAfterTime : public Component {
public:
    float time = 0;  // seconds

    void onEnable() override;
    Task hideLater();

    static void declare(ClassDecl<DisableAfterTime>& d) {
        d.field("time", &DisableAfterTime::time).task("hideLater", &DisableAfterTime::hideLater);
    }
};
