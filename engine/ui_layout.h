// Where UI objects are on screen, and which one a press lands on.
//
// Layout follows each object's RectTransform chain. A screen root is the
// canvas: it covers the whole window whatever it holds. Below it, anchors
// are fractions of the parent's rectangle with (0, 0) its lower-left corner,
// and anchoredPosition / sizeDelta are in canvas reference units (the
// canvas is 1280 x 720 units at 16:9; y grows upwards). An object without
// a RectTransform takes its parent's rectangle. Rotation and scale of UI
// objects do not move their rectangles.
//
// The window scales the canvas by its shorter side, which is always 720
// units: a 16:9 window is 1280 x 720 units, a 4:3 one 960 x 720, and a
// phone held upright (800 x 1280) 720 x 1152. So content is laid out to fit
// 720 units across as well as 1280, anchored to the edges it belongs to.
//
// Everything a caller sees is in window pixels, x right and y down from the
// top-left corner, the way pointer positions arrive. With the default
// window of 1280 x 720, pixels and reference units are the same.
//
//   engine::UiLayout ui;                       // or ui({windowWidth, windowHeight})
//   Vector2 p = ui.centreOf(*okButtonObject);
//   if (ui.coveredBy(world, *okButtonObject)) { ... an overlay is on top ... }
//   ui.press(world, p);                       // clicks the OK button if interactable
#pragma once

#include "platform/math.h"

class Button;
class SceneObject;

namespace engine {

class World;

// An axis-aligned rectangle in window pixels: (x, y) is its top-left corner.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    // Edges on the left and top belong to the rectangle, right and bottom do not.
    bool contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    Vector2 centre() const { return {x + width / 2, y + height / 2}; }
};

// What a press at a point lands on.
struct UiHit {
    SceneObject* object = nullptr;  // the topmost raycast target under the point; null when none
    Button* button = nullptr;       // the enabled Button on that object or its nearest ancestor; may be null
    bool clicked = false;           // set by press: the button was interactable and clicked
};

class UiLayout {
public:
    static constexpr float kReferenceWidth = 1280;
    static constexpr float kReferenceHeight = 720;

    // A window of `windowPixels` (width, height); sizes of zero or less fall back to the reference.
    explicit UiLayout(Vector2 windowPixels = {kReferenceWidth, kReferenceHeight});

    Vector2 windowSize() const { return window_; }
    // The canvas in reference units: 720 on the shorter side, with the window's aspect.
    Vector2 canvasSize() const { return canvas_; }
    // Window pixels per reference unit.
    float scale() const { return scale_; }

    // The object's rectangle (screen roots cover the whole window).
    UiRect rectOf(const SceneObject& o) const;
    Vector2 centreOf(const SceneObject& o) const { return rectOf(o).centre(); }

    // The topmost raycast target under `point`: an Image or RawImage with
    // raycastTarget, enabled, on an object active in the hierarchy. Later in
    // hierarchy order draws on top (children over their parent, later
    // siblings and roots over earlier ones), persistent roots over the screen's.
    UiHit hitTest(const World& world, Vector2 point) const;
    // A pointer press at `point`: the hit, whose button is clicked when it is interactable.
    UiHit press(const World& world, Vector2 point) const;
    // What takes a press at the centre of `o` instead of it: the object on
    // top, or null when the press lands on `o`, inside it, on the button `o`
    // belongs to, or on nothing at all.
    const SceneObject* coveredBy(const World& world, const SceneObject& o) const;

private:
    struct CanvasRect {
        float x, y, w, h;  // lower-left corner and size, reference units, y up
    };
    CanvasRect canvasRect(const SceneObject& o) const;

    Vector2 window_;
    Vector2 canvas_;
    float scale_ = 1;
};

}  // namespace engine
