#include "gameplay/TargetPointer.h"

#include <algorithm>
#include <cmath>

#include "gameplay/EnemyDamage.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelPlay.h"
#include "gameplay/ParkourLevelComplete.h"
#include "platform/app_shell.h"
#include "platform/scene_object.h"
#include "platform/services.h"

PointerPlacement placePointer(Vector3 cameraPosition, Quaternion cameraRotation, float fovDegrees, float aspect,
                              Vector3 target, float inset) {
    const Vector3 d = target - cameraPosition;
    // The world is left-handed: +z ahead, +x right, +y up.
    const float x = Vector3::dot(d, cameraRotation * Vector3::right());
    const float y = Vector3::dot(d, cameraRotation * Vector3::up());
    const float z = Vector3::dot(d, cameraRotation * Vector3::forward());
    const float halfHeight = std::tan(fovDegrees * 0.5f * 3.14159265f / 180.0f);
    const float halfWidth = halfHeight * std::max(0.1f, aspect);
    PointerPlacement out;
    out.inView = z > 0 && std::abs(x) <= halfWidth * inset * z && std::abs(y) <= halfHeight * inset * z;
    // On screen, the direction is the target's offset from the centre, in
    // units of the half-width and half-height; behind the camera the same
    // offset still says which way to turn, and straight behind points down.
    float sx = x / halfWidth, sy = y / halfHeight;
    if (z > 0) sx /= z, sy /= z;
    if (std::abs(sx) < 1e-4f && std::abs(sy) < 1e-4f) sy = -1;
    const float m = std::max(std::abs(sx), std::abs(sy));
    out.edge = {sx / m, sy / m};
    // Compare in pixels: a wide screen makes the same x offset look longer.
    const float px = sx * aspect, py = sy;
    out.glyph = std::abs(px) >= std::abs(py) ? (px > 0 ? ">" : "<") : (py > 0 ? "^" : "v");
    out.angle = std::atan2(py, px) * 180.0f / 3.14159265f;
    if (out.inView) out.onScreen = {sx, sy};
    return out;
}

SceneObject* TargetPointer::target() {
    // The target belongs to the level being played: only that level is
    // searched, and only once (a search of the whole screen would walk every
    // level's objects, and a visit without a level has nothing to point at).
    GameController* gc = GameController::instance.get();
    Level_Data* level = gc ? gc->currentLevelData() : nullptr;
    SceneObject* content = level ? level->LevelObject.get() : nullptr;
    if (content != searched_.get()) {
        searched_ = content;
        target_.reset();
        if (content) {
            if (auto* enemy = content->getComponentInChildren<EnemyDamage>())
                target_ = &enemy->gameObject();
            else if (auto* finish = content->getComponentInChildren<ParkourLevelComplete>())
                target_ = &finish->gameObject();
        }
    }
    SceneObject* t = target_.get();
    return t && t->activeInHierarchy() ? t : nullptr;
}

void TargetPointer::place(Vector2 edge, float aspect) {
    SceneObject* pointer = arrow.get();
    if (!pointer) return;
    // The canvas is 720 units on its shorter side.
    const float canvasWidth = aspect >= 1 ? 720.0f * aspect : 720.0f;
    const bool narrow = canvasWidth < narrowBelow;
    const Vector2 lo = narrow ? narrowInsetMin : insetMin, hi = narrow ? narrowInsetMax : insetMax;
    if (SceneObject* frame = pointer->parent())
        if (auto* f = frame->getComponent<RectTransform>()) {
            f->anchorMin = {0, 0};
            f->anchorMax = {1, 1};
            f->pivot = {0.5f, 0.5f};
            f->sizeDelta = {-(lo.x + hi.x), -(lo.y + hi.y)};
            f->anchoredPosition = {(lo.x - hi.x) * 0.5f, (lo.y - hi.y) * 0.5f};
        }
    if (auto* rect = pointer->getComponent<RectTransform>()) {
        // The box's centre goes in by half its size (and the margin) from the point
        // on the frame's edge: whatever the direction, all of it stays inside.
        const float hx = rect->sizeDelta.x * 0.5f + margin, hy = rect->sizeDelta.y * 0.5f + margin;
        rect->anchorMin = rect->anchorMax = {0.5f + 0.5f * edge.x, 0.5f + 0.5f * edge.y};
        rect->pivot = {0.5f, 0.5f};
        rect->anchoredPosition = {-edge.x * hx, -edge.y * hy};
    }
}

void TargetPointer::onFrame() {
    SceneObject* pointer = arrow.get();
    if (!pointer) return;
    SceneObject* view = camera.get();
    SceneObject* goal = target();
    SceneObject* over = marker.get();
    auto showMarker = [&](bool shown) {
        if (over && over->activeSelf() != shown) over->setActive(shown);
    };
    if (!view || !goal) {
        if (pointer->activeSelf()) pointer->setActive(false);
        showMarker(false);
        return;
    }
    const float aspect = services().app ? services().app->screenAspect() : 16.0f / 9.0f;
    const PointerPlacement p = placePointer(view->position(), view->rotation(), fieldOfView, aspect, goal->position());
    if (p.inView) {
        if (pointer->activeSelf()) pointer->setActive(false);
        // The marker points at a spot above the target, where the world does not hide it.
        const PointerPlacement above = placePointer(view->position(), view->rotation(), fieldOfView, aspect,
                                                    goal->position() + Vector3::up() * markerHeight, 1.0f);
        showMarker(above.inView);
        if (over && above.inView)
            if (auto* rect = over->getComponent<RectTransform>()) {
                rect->anchorMin = rect->anchorMax = {0.5f + 0.5f * above.onScreen.x, 0.5f + 0.5f * above.onScreen.y};
                rect->pivot = {0.5f, 0.0f};
                rect->anchoredPosition = {0, 0};
            }
        return;
    }
    showMarker(false);
    if (!pointer->activeSelf()) pointer->setActive(true);
    place(p.edge, aspect);
    if (Text* g = glyph.get()) g->text = p.glyph;
    if (Image* i = icon.get()) i->rotation = p.angle;
    if (Text* t = distance.get()) {
        SceneObject* car = playerVehicle();
        const int metres = static_cast<int>(std::lround((goal->position() - (car ? car : view)->position()).length()));
        if (metres != shownMetres_) {
            shownMetres_ = metres;
            t->text = std::to_string(metres) + " m";
        }
    }
}

void TargetPointer::declare(ClassDecl<TargetPointer>& d) {
    d.field("camera", &TargetPointer::camera)
        .field("fieldOfView", &TargetPointer::fieldOfView)
        .field("arrow", &TargetPointer::arrow)
        .field("glyph", &TargetPointer::glyph)
        .field("icon", &TargetPointer::icon)
        .field("distance", &TargetPointer::distance)
        .field("margin", &TargetPointer::margin)
        .field("insetMin", &TargetPointer::insetMin)
        .field("insetMax", &TargetPointer::insetMax)
        .field("narrowInsetMin", &TargetPointer::narrowInsetMin)
        .field("narrowInsetMax", &TargetPointer::narrowInsetMax)
        .field("narrowBelow", &TargetPointer::narrowBelow)
        .field("marker", &TargetPointer::marker)
        .field("markerHeight", &TargetPointer::markerHeight);
}

THROTTLE_COMPONENT(TargetPointer)
