/*
 * Picks the map picture, the square of world it covers and the enemy and finish objects when the
 * level's content object changes, then places the marks every frame. Marks go through mapPoint,
 * which reads the square chosen in that step, so the selection has to run first.
 */
#include "gameplay/Minimap.h"

#include <algorithm>
#include <cmath>

#include "gameplay/EnemyDamage.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelPlay.h"
#include "gameplay/ParkourLevelComplete.h"
#include "platform/scene_object.h"

void MinimapLevel::declare(RecordDecl<MinimapLevel>& d) {
    d.named("MinimapLevel")
        .field("level", &MinimapLevel::level)
        .field("sprite", &MinimapLevel::sprite)
        .field("center", &MinimapLevel::center)
        .field("halfSize", &MinimapLevel::halfSize);
}

namespace {
// A mark at a point of the picture, by anchors; hidden without a place.
void put(SceneObject* mark, const SceneObject* at, const Minimap& m) {
    if (!mark) return;
    const bool shown = at && at->activeInHierarchy();
    if (mark->activeSelf() != shown) mark->setActive(shown);
    if (!shown) return;
    if (auto* r = mark->getComponent<RectTransform>()) {
        const Vector2 p = m.mapPoint(at->position());
        // Equal anchors pin the mark to a fraction of its parent's size, so the picture can be
        // resized without touching this code.
        r->anchorMin = r->anchorMax = p;
        r->anchoredPosition = {0, 0};
    }
}
}  // namespace

Vector2 Minimap::mapPoint(Vector3 world) const {
    const bool own = shownHalf_ > 0;
    const Vector2 c = own ? shownCenter_ : center;
    // With centre 0 and half side 250 the side is 500, so x = 125 lands at 125 / 500 + 0.5 = 0.75.
    // The floor of 1 prevents division by zero.
    const float side = std::max(1.0f, 2 * (own ? shownHalf_ : halfSize));
    return {std::clamp((world.x - c.x) / side + 0.5f, 0.0f, 1.0f),
            std::clamp((world.z - c.y) / side + 0.5f, 0.0f, 1.0f)};
}

void Minimap::onFrame() {
    GameController* gc = GameController::instance.get();
    Level_Data* level = gc ? gc->currentLevelData() : nullptr;
    SceneObject* content = level ? level->LevelObject.get() : nullptr;
    // Without a level both pointers are null from the start, so looked_ is what lets the first
    // frame set freeDriveSprite.
    if (!looked_ || content != searched_.get()) {
        // Once per level: its picture and what to mark on it.
        looked_ = true;
        searched_ = content;
        enemy_.reset();
        goal_.reset();
        std::string sprite = freeDriveSprite;
        // Drops the previous level's square; if no entry matches, mapPoint falls back to the map's
        // own.
        shownHalf_ = 0;
        if (content) {
            // There is no early exit, so the last of duplicate entries wins.
            for (const MinimapLevel& l : levels)
                if (l.level.get() == content) {
                    sprite = l.sprite;
                    shownCenter_ = l.center;
                    shownHalf_ = l.halfSize;
                }
            if (auto* e = content->getComponentInChildren<EnemyDamage>(true)) enemy_ = &e->gameObject();
            if (auto* f = content->getComponentInChildren<ParkourLevelComplete>(true)) goal_ = &f->gameObject();
        }
        if (Image* m = map.get()) m->sprite = sprite;
    }
    SceneObject* car = playerVehicle();
    put(player.get(), car, *this);
    if (Image* icon = playerIcon.get(); icon && car) {
        // Facing +z gives 90 degrees and facing +x gives 0, the icon's unturned pose.
        const Vector3 f = car->rotation() * Vector3::forward();
        // North (+z) is up on the map and +x to the right.
        icon->rotation = std::atan2(f.z, f.x) * 180.0f / 3.14159265f;
    }
    // The objects are looked up once per level but their active state is tested each frame, so one
    // switched off mid-level loses its mark.
    put(target.get(), enemy_.get(), *this);
    put(finish.get(), goal_.get(), *this);
}

void Minimap::declare(ClassDecl<Minimap>& d) {
    d.field("center", &Minimap::center)
        .field("halfSize", &Minimap::halfSize)
        .field("map", &Minimap::map)
        .field("freeDriveSprite", &Minimap::freeDriveSprite)
        .field("levels", &Minimap::levels)
        .field("player", &Minimap::player)
        .field("playerIcon", &Minimap::playerIcon)
        .field("target", &Minimap::target)
        .field("finish", &Minimap::finish);
}

THROTTLE_COMPONENT(Minimap)
