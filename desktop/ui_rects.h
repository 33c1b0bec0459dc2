// Screen rectangles of UI objects in window pixels (y down), from their
// RectTransform chain over the 1280 x 720 reference canvas.
#pragma once

#include "platform/math.h"

class SceneObject;

namespace desktop {

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class UiRects {
public:
    UiRects(int width, int height);
    float scale() const { return scale_; }
    Rect of(const SceneObject& o) const;

private:
    // In reference units, y up.
    Rect reference(const SceneObject& o) const;
    int width_, height_;
    float scale_;
};

}  // namespace desktop
