// Fills a bar from empty to full over a set time of game time from its
// showing: the splash's loading bar, which runs with the splash's own wait.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/ui_widgets.h"

class FillOverTime : public Component {
public:
    Ref<Image> bar;
    float seconds = 6;  // from empty to full

    void onEnable() override;
    void onFrame() override;
    static void declare(ClassDecl<FillOverTime>& d);

private:
    float elapsed_ = 0;
};
