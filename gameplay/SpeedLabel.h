// The speed of the player's vehicle on the HUD as a whole number, "87 km/h".
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/ui_widgets.h"

class SpeedLabel : public Component {
public:
    Ref<Text> label;
    std::string unit = "km/h";  // written after the number and a space

    void onFrame() override;
    // The label's text for a speed in m/s.
    std::string textFor(float metresPerSecond) const;

    static void declare(ClassDecl<SpeedLabel>& d);

private:
    int shown_ = -1;  // the figure on the label; the text is rebuilt only when it changes
};
