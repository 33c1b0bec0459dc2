// The needle of a round gauge: turns a picture from its rest angle over its
// sweep as the gauge's source fills, so the figure the rules compute for a
// bar (the speed against the car's top speed) reads on a dial instead.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/ui_widgets.h"

class DialNeedle : public Component {
public:
    Ref<Image> source;      // its fill, 0..1, is where the needle points
    Ref<Image> needle;      // the picture turned (pointing right when not turned)
    float restAngle = 210;  // degrees anticlockwise from pointing right, at an empty source
    float sweep = 240;      // degrees clockwise from rest to a full source
    float followRate = 12;  // how quickly the needle catches up, per second (0: at once)

    void onEnable() override;
    void onFrame() override;
    // The needle's angle for a fill.
    float angleFor(float fill) const;
    static void declare(ClassDecl<DialNeedle>& d);

private:
    float shown_ = 0;
};
