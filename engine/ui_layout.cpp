#include "engine/ui_layout.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/world.h"
#include "platform/ui_widgets.h"

namespace engine {
namespace {

// Whether the object takes pointer presses itself.
bool takesPresses(const Object& o) {
    for (int i = 0; i < o.componentCount(); ++i) {
        Component* c = o.component(i);
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<Image*>(c); img && img->raycastTarget) return true;
        if (auto* raw = dynamic_cast<RawImage*>(c); raw && raw->raycastTarget) return true;
    }
    return false;
}

Button* enabledButton(const SceneObject& o) {
    for (int i = 0; i < o.componentCount(); ++i)
        if (auto* b = dynamic_cast<Button*>(o.component(i)); b && b->enabled()) return b;
    return nullptr;
}

// The button a press on `o` reaches: its own or its nearest ancestor's.
Button* buttonFor(const SceneObject* o) {
    for (; o; o = o->parent())
        if (Button* b = enabledButton(*o)) return b;
    return nullptr;
}

bool within(const SceneObject* o, const SceneObject& ancestor) {
    for (; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

}  // namespace

UiLayout::UiLayout(Vector2 windowPixels) : window_(windowPixels) {
    if (window_.x <= 0 || window_.y <= 0) window_ = {kReferenceWidth, kReferenceHeight};
    // The shorter side is 720 units: text and touch targets keep their size on a
    // phone held upright, and content anchored to the edges follows the window.
    scale_ = std::min(window_.x, window_.y) / kReferenceHeight;
    canvas_ = {window_.x / scale_, window_.y / scale_};
}

UiLayout::CanvasRect UiLayout::canvasRect(const SceneObject& o) const {
    const SceneObject* parent = o.parent();
    if (!parent) return {0, 0, canvas_.x, canvas_.y};
    CanvasRect p = canvasRect(*parent);
    const RectTransform* t = o.getComponent<RectTransform>();
    if (!t) return p;
    float minX = p.x + t->anchorMin.x * p.w, minY = p.y + t->anchorMin.y * p.h;
    float maxX = p.x + t->anchorMax.x * p.w, maxY = p.y + t->anchorMax.y * p.h;
    float w = maxX - minX + t->sizeDelta.x, h = maxY - minY + t->sizeDelta.y;
    // The pivot sits at the anchors' matching point, moved by anchoredPosition.
    float pivotX = minX + (maxX - minX) * t->pivot.x + t->anchoredPosition.x;
    float pivotY = minY + (maxY - minY) * t->pivot.y + t->anchoredPosition.y;
    return {pivotX - w * t->pivot.x, pivotY - h * t->pivot.y, w, h};
}

UiRect UiLayout::rectOf(const SceneObject& o) const {
    CanvasRect r = canvasRect(o);
    return {r.x * scale_, (canvas_.y - r.y - r.h) * scale_, r.w * scale_, r.h * scale_};
}

UiHit UiLayout::hitTest(const World& world, Vector2 point) const {
    UiHit hit;
    // Walk in drawing order; the last target under the point is the one on top.
    auto visit = [&](auto& self, const Object& o) -> void {
        if (!o.activeSelf()) return;
        if (takesPresses(o) && rectOf(o).contains(point)) hit.object = const_cast<Object*>(&o);
        for (const Object* c : o.children()) self(self, *c);
    };
    for (const Object* r : world.screenRoots()) visit(visit, *r);
    for (const Object* r : world.persistentRoots()) visit(visit, *r);
    hit.button = buttonFor(hit.object);
    return hit;
}

UiHit UiLayout::press(const World& world, Vector2 point) const {
    UiHit hit = hitTest(world, point);
    if (hit.button && hit.button->interactable && hit.button->isActiveAndEnabled()) {
        hit.button->click();
        hit.clicked = true;
    }
    return hit;
}

const SceneObject* UiLayout::coveredBy(const World& world, const SceneObject& o) const {
    UiHit hit = hitTest(world, centreOf(o));
    if (!hit.object || within(hit.object, o)) return nullptr;
    // A press on a label lands on its button's image and still reaches the same button.
    if (hit.button && hit.button == buttonFor(&o)) return nullptr;
    return hit.object;
}

}  // namespace engine
