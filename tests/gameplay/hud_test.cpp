// The driving HUD's speed figure and the pointer toward the level's target.
#include "gameplay/DialNeedle.h"
#include "gameplay/Minimap.h"
#include "gameplay/SpeedLabel.h"
#include "gameplay/TargetPointer.h"
#include "tests/gameplay/gameplay_screen.h"

namespace {

// Calls placePointer() directly with a camera at the origin looking along +z, so no screen is
// launched.
TEST(PlacePointerTest, ShowsTheWayToATargetOutOfView) {
    const Vector3 eye{0, 0, 0};
    const Quaternion ahead = Quaternion::identity();
    struct Case {
        const char* what;
        Vector3 target;
        float aspect;
        bool inView;
        const char* glyph;
    };
    // 48 degrees high: a target 30 degrees to the right is on a wide screen, off a tall one.
    const float right30 = std::tan(30 * 3.14159265f / 180);
    // The half-height of the view is tan 24 = 0.445 per metre of depth. On the wide screen the
    // half-width is 0.445 * 16/9 = 0.79, which takes in tan 30 = 0.577; on the tall one it is
    // 0.445 * 0.625 = 0.28, which does not. The last case, at 23.5 degrees, is about 98% of the
    // way to the top edge, so it pins a small margin inside the border that already counts as out.
    const Case cases[] = {
        {"straight ahead", {0, 0, 50}, 16.0f / 9, true, nullptr},
        {"straight behind", {0, 0, -50}, 16.0f / 9, false, "v"},
        {"behind, to the left", {-20, 0, -50}, 16.0f / 9, false, "<"},
        {"beside, to the right", {50, 0, 0}, 16.0f / 9, false, ">"},
        {"high above", {0, 80, 10}, 16.0f / 9, false, "^"},
        {"30 degrees right, wide screen", {right30 * 50, 0, 50}, 16.0f / 9, true, nullptr},
        {"30 degrees right, tall screen", {right30 * 50, 0, 50}, 800.0f / 1280, false, ">"},
        {"at the very border counts as out", {0, std::tan(23.5f * 3.14159265f / 180) * 50, 50}, 16.0f / 9, false, "^"},
    };
    for (const Case& c : cases) {
        const PointerPlacement p = placePointer(eye, ahead, 48, c.aspect, c.target);
        EXPECT_EQ(p.inView, c.inView) << c.what;
        if (c.inView) continue;
        EXPECT_EQ(p.glyph, c.glyph) << c.what;
        // The larger coordinate being 1 puts the point on the outline of the square from -1 to 1,
        // for instance x = 1 with y anywhere between.
        EXPECT_NEAR(std::max(std::abs(p.edge.x), std::abs(p.edge.y)), 1.0f, 1e-5f) << c.what << ": on the border";
    }
    // The camera's turn counts: looking back, a target behind is in view.
    EXPECT_TRUE(placePointer(eye, Quaternion::euler(0, 180, 0), 48, 16.0f / 9, {0, 0, -50}).inView);
}

// The pointers stay null until addHud(), which must come after launch() because it adds to the
// launched screen's world.
class HudTest : public GameplayTest {
protected:
    SceneObject* camera = nullptr;
    SceneObject* arrow = nullptr;
    TargetPointer* pointer = nullptr;

    // The HUD objects a content author adds, on the screen the fixture launched.
    void addHud() {
        camera = world().createObject("Camera");
        SceneObject* hud = world().createObject("Hud");
        arrow = world().createObject("Arrow", hud);
        arrow->addComponent<RectTransform>();
        // Created before Distance, so it is the arrow's child 0, which is how the pointer test
        // finds it.
        auto* glyph = world().createObject("Glyph", arrow)->addComponent<Text>();
        auto* distance = world().createObject("Distance", arrow)->addComponent<Text>();
        // The component sits on Hud and not on Arrow, since Arrow is the object it switches on and
        // off.
        pointer = hud->addComponent<TargetPointer>();
        pointer->camera = camera;
        pointer->arrow = arrow;
        pointer->glyph = glyph;
        pointer->distance = distance;
    }
};

TEST_F(HudTest, PointerTowardTheEnemyOnlyWhileItIsOffScreen) {
    setup.currentLevel = 1;  // the level with an enemy, at the origin
    launch();
    addHud();
    // Looking along +z from 20 m back puts the enemy ahead; the half turn below puts it directly
    // behind.
    camera->setPosition({0, 2, -20});
    camera->setRotation(Quaternion::identity());
    frames(1);
    EXPECT_FALSE(arrow->activeSelf()) << "the enemy is ahead of the camera";
    camera->setRotation(Quaternion::euler(0, 180, 0));
    frames(1);
    ASSERT_TRUE(arrow->activeSelf()) << "the enemy is behind the camera";
    EXPECT_EQ(arrow->child(0)->getComponent<Text>()->text, "v");
    auto* rect = arrow->getComponent<RectTransform>();
    EXPECT_NEAR(rect->anchorMin.y, 0.0f, 1e-4f) << "at the bottom edge";
    // With a height of 40 and a margin of 10, for example, the offset would be 30.
    EXPECT_NEAR(rect->anchoredPosition.y, rect->sizeDelta.y * 0.5f + pointer->margin, 1e-4f)
        << "inset by half its height: all of it inside its frame";
    // Turning back checks that an arrow already showing is hidden again, not just that it starts
    // hidden.
    camera->setRotation(Quaternion::identity());
    frames(1);
    EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(HudTest, NoPointerInALevelWithoutATarget) {
    setup.currentLevel = 0;
    launch();
    addHud();
    // The same half turn that brings up the arrow in the enemy level, so the lack of a target is
    // what keeps it hidden here.
    camera->setRotation(Quaternion::euler(0, 180, 0));
    frames(1);
    EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(HudTest, SpeedInWholeKilometresAnHour) {
    launch();
    auto* label = world().createObject("Speed")->addComponent<Text>();
    auto* speedo = world().createObject("Speedo")->addComponent<SpeedLabel>();
    speedo->label = label;
    // Metres a second times 3.6: 24.2 gives 87.12, shown as 87. Reversing at -5 reads 18, without
    // a sign.
    const std::pair<float, const char*> cases[] = {
        {0, "0 km/h"}, {24.2f, "87 km/h"}, {-5, "18 km/h"}, {50, "180 km/h"}};
    for (auto [speed, text] : cases) {
        vehicle().speed_ = speed;
        frames(1);
        EXPECT_EQ(label->text, text) << speed << " m/s";
    }
}

TEST_F(HudTest, AMarkerOverTheTargetWhileItIsInView) {
    setup.currentLevel = 1;
    launch();
    addHud();
    SceneObject* marker = world().createObject("Marker", world().find("Hud"));
    auto* at = marker->addComponent<RectTransform>();
    // The other tests leave the marker unset, so the pointer also has to work without one.
    pointer->marker = marker;
    camera->setPosition({0, 2, -20});
    camera->setRotation(Quaternion::identity());
    frames(1);
    ASSERT_TRUE(marker->activeSelf()) << "the enemy is ahead";
    EXPECT_NEAR(at->anchorMin.x, 0.5f, 1e-3f) << "straight ahead: the middle of the screen";
    // The camera is level and 2 m up, so the target's origin would fall below the middle; a value
    // over 0.5 shows the marker is lifted above it.
    EXPECT_GT(at->anchorMin.y, 0.5f) << "over the target, above its origin";
    camera->setRotation(Quaternion::euler(0, 180, 0));
    frames(1);
    EXPECT_FALSE(marker->activeSelf()) << "behind the camera the pointer shows the way instead";
    EXPECT_TRUE(arrow->activeSelf());
}

TEST_F(HudTest, TheMapShowsTheLevelsRoadsTheCarAndTheTarget) {
    setup.currentLevel = 1;  // the level with an enemy, at the origin
    launch();
    SceneObject* roads = world().createObject("Roads");
    roads->addComponent<RectTransform>();
    auto* picture = roads->addComponent<Image>();
    // Marks start inactive, so an active one was switched on by the map. As children of the
    // picture, their anchors are fractions of it.
    auto mark = [&](const char* name) {
        SceneObject* o = world().createObject(name, roads);
        o->addComponent<RectTransform>();
        o->addComponent<Image>();
        o->setActive(false);
        return o;
    };
    SceneObject *car = mark("Player"), *enemy = mark("Target"), *finish = mark("Finish");
    auto* map = roads->addComponent<Minimap>();
    map->center = {0, 0};
    map->halfSize = 100;
    map->map = picture;
    map->freeDriveSprite = "ui/maps/free";
    // The entry is matched by the level's content object, and its picture is expected instead of
    // the free-drive one.
    map->levels = {{gc().currentLevelData()->LevelObject, "ui/maps/level2"}};
    map->player = car;
    map->playerIcon = car->getComponent<Image>();
    map->target = enemy;
    map->finish = finish;
    // The map spans -100 to 100 on both axes, so x = 50 gives (50 + 100) / 200 = 0.75 and z = -100
    // gives 0.
    vehicleObject().setPosition({50, 0, -100});
    vehicleObject().setRotation(Quaternion::euler(0, 90, 0));  // facing +x, east
    frames(1);
    EXPECT_EQ(picture->sprite, "ui/maps/level2");
    ASSERT_TRUE(car->activeSelf());
    EXPECT_NEAR(car->getComponent<RectTransform>()->anchorMin.x, 0.75f, 1e-4f);
    EXPECT_NEAR(car->getComponent<RectTransform>()->anchorMin.y, 0.0f, 1e-4f) << "at the map's south edge";
    EXPECT_NEAR(car->getComponent<Image>()->rotation, 0.0f, 0.5f) << "east is to the right";
    ASSERT_TRUE(enemy->activeSelf());
    EXPECT_NEAR(enemy->getComponent<RectTransform>()->anchorMin.x, 0.5f, 1e-4f) << "the enemy at the origin";
    EXPECT_FALSE(finish->activeSelf()) << "a takedown has no finish";
    // Unclamped, z = 500 would give (500 + 100) / 200 = 3. The icon turns counter-clockwise from
    // east, so a heading of 0 reads 90.
    vehicleObject().setPosition({0, 0, 500});  // far beyond the map: kept on its border
    vehicleObject().setRotation(Quaternion::identity());
    frames(1);
    EXPECT_NEAR(car->getComponent<RectTransform>()->anchorMin.y, 1.0f, 1e-4f);
    EXPECT_NEAR(car->getComponent<Image>()->rotation, 90.0f, 0.5f) << "north is up";

    // A level whose picture covers its own square: the marks follow that square.
    SceneObject* closer = world().createObject("Closer");
    closer->addComponent<RectTransform>();
    auto* zoomed = closer->addComponent<Minimap>();
    zoomed->map = picture;
    // The entry's own centre and half-size replace the map's: z now runs from 400 to 600, so the
    // car at 500 is at 0.5 and the enemy at 0 is clamped to the south edge.
    zoomed->levels = {{gc().currentLevelData()->LevelObject, "ui/maps/level2", {0, 500}, 100}};
    SceneObject* carMark = world().createObject("Car", closer);
    carMark->addComponent<RectTransform>();
    zoomed->player = carMark;
    // Both maps now drive this one mark. The first would leave it at 0.5, so the expected 0 relies
    // on this later map writing last.
    zoomed->target = enemy;
    frames(1);
    EXPECT_NEAR(carMark->getComponent<RectTransform>()->anchorMin.y, 0.5f, 1e-4f) << "the picture's centre";
    EXPECT_NEAR(enemy->getComponent<RectTransform>()->anchorMin.y, 0.0f, 1e-4f) << "the enemy south of it";
}

TEST_F(HudTest, TheSpeedometersNeedleSwingsToTheGaugesReading) {
    launch();
    SceneObject* dial = world().createObject("Dial");
    auto* source = world().createObject("Arc", dial)->addComponent<Image>();
    auto* needle = world().createObject("Needle", dial)->addComponent<Image>();
    source->fillAmount = 0;
    auto* n = dial->addComponent<DialNeedle>();
    n->source = source;
    n->needle = needle;
    frames(1);
    // The scale runs down from 210 to -30 degrees, 240 in all, so a reading of 0.5 is 210 - 120 =
    // 90.
    EXPECT_NEAR(needle->rotation, 210.0f, 1e-3f) << "at rest, lower left";
    source->fillAmount = 1;
    frames(1);
    // Strictly between the two ends after one frame: the needle has moved but not arrived.
    EXPECT_LT(needle->rotation, 210.0f);
    EXPECT_GT(needle->rotation, -30.0f) << "it swings over rather than jumping";
    frames(120);
    EXPECT_NEAR(needle->rotation, -30.0f, 0.1f) << "full scale, lower right";
    // angleFor() is asked directly, so the needle's swing plays no part.
    EXPECT_NEAR(n->angleFor(0.5f), 90.0f, 1e-3f) << "half scale points straight up";
}

}  // namespace
