// A panel that closes itself three seconds after it is first shown.
#pragma once

#include "platform/component.h"

class CardPanel : public Component {
public:
    void onStart() override;
    // Hides the panel's own object.
    void Of();
    static void declare(ClassDecl<CardPanel>& d);
};
