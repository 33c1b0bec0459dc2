// The map in a corner of the HUD: the roads of the level being played (a
// picture the content scripts draw from the level's road pieces), with the
// player's car as an arrow turned with it, the enemy and the finish.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/math.h"
#include "platform/ui_widgets.h"

class SceneObject;

// One level's picture.
struct MinimapLevel {
    Ref<SceneObject> level;  // the level's content object, as the controller's level list names it
    std::string sprite;      // its map picture
    // The square its picture covers (centre x, z and half its side, metres); a half side of 0
    // covers the map's own square.
    Vector2 center{0, 0};
    float halfSize = 0;
    static void declare(RecordDecl<MinimapLevel>& d);
};

class Minimap : public Component {
public:
    // The square of the world the picture covers: centre (x, z) and half its side, metres.
    Vector2 center{0, 0};
    float halfSize = 250;
    Ref<Image> map;               // its sprite becomes the level's picture; the marks are its children
    std::string freeDriveSprite;  // the picture without a level
    std::vector<MinimapLevel> levels;
    Ref<SceneObject> player;  // the car's mark
    Ref<Image> playerIcon;    // turned with the car (pointing right when not turned); optional
    Ref<SceneObject> target;  // the enemy's mark
    Ref<SceneObject> finish;  // the finish's mark

    void onFrame() override;
    // Where a world point lies on the picture, 0..1 each way from its lower-left corner (clamped to it).
    Vector2 mapPoint(Vector3 world) const;
    static void declare(ClassDecl<Minimap>& d);

private:
    Ref<SceneObject> searched_;  // the level object the marks were looked for in
    Vector2 shownCenter_{0, 0};  // the square of the picture on show
    float shownHalf_ = 0;
    Ref<SceneObject> enemy_, goal_;
    bool looked_ = false;
};
