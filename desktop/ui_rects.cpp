/*
 * Turns a UI object's chain of anchors, pivots and offsets into a window rectangle, resolving it
 * in y-up units on a canvas 720 high and converting to pixels only at the end.
 */
#include "desktop/ui_rects.h"

#include "platform/scene_object.h"
#include "platform/ui_widgets.h"

namespace desktop {

UiRects::UiRects(int width, int height)
    : width_(width), height_(height), scale_(height > 0 ? static_cast<float>(height) / 720.0f : 1.0f) {}

Rect UiRects::reference(const SceneObject& o) const {
    Rect parent = o.parent() ? reference(*o.parent()) : Rect{0, 0, static_cast<float>(width_) / scale_, 720.0f};
    const auto* rt = o.getComponent<RectTransform>();
    if (!rt) return parent;
    float pw = parent.x1 - parent.x0, ph = parent.y1 - parent.y0;
    float ax0 = parent.x0 + pw * rt->anchorMin.x, ay0 = parent.y0 + ph * rt->anchorMin.y;
    float ax1 = parent.x0 + pw * rt->anchorMax.x, ay1 = parent.y0 + ph * rt->anchorMax.y;
    // sizeDelta adds to the span between the anchors: anchors 0 and 1 in a parent 1280 wide with
    // -40 give 1240, while coinciding anchors make it the size itself.
    float w = ax1 - ax0 + rt->sizeDelta.x, h = ay1 - ay0 + rt->sizeDelta.y;
    float px = ax0 + (ax1 - ax0) * rt->pivot.x + rt->anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * rt->pivot.y + rt->anchoredPosition.y;
    float x0 = px - w * rt->pivot.x, y0 = py - h * rt->pivot.y;
    return {x0, y0, x0 + w, y0 + h};
}

Rect UiRects::of(const SceneObject& o) const {
    Rect r = reference(o);
    // Flipping y swaps the edges: the upper edge y1 becomes the window's y0.
    return {r.x0 * scale_, (720.0f - r.y1) * scale_, r.x1 * scale_, (720.0f - r.y0) * scale_};
}

}  // namespace desktop
