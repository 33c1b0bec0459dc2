// The ghost-car switch: a button that turns the ghost of a level's best run
// on or off, stored under "ghostCars" (1 on, the default; 0 off), with its
// label saying which.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/lifetime.h"

class Text;

class GhostSetting : public Component {
public:
    Ref<Text> label;  // shows `onText` or `offText`
    std::string onText = "GHOST: ON";
    std::string offText = "GHOST: OFF";

    void onEnable() override;
    // Flips the stored setting and the label.
    void Toggle();
    static bool ghostsOn();
    static void declare(ClassDecl<GhostSetting>& d);

private:
    void show();
};
