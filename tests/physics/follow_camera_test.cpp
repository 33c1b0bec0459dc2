/*
 * Runs the follow camera in a Bullet world and checks where it stands, where it looks, how wide
 * its view is and what it fades. Each fixture builds its scene, calls start() and only then lets
 * frames run; a test then changes the car's inputs, the clock or the scene and reads the camera
 * again. The first fixture leaves the space behind the car open, while the second puts a wall
 * there and keeps another body waiting aside. Two small probe components receive what the camera
 * writes to others: the field of view and the opacity.
 */
#include "physics/follow_camera.h"

#include "tests/physics/physics_fixture.h"

using physics_impl::FollowCamera;

namespace {

// Stands in for a render camera: a component with its own field of view.
class LensProbe : public Component {
public:
    // Starts outside the 45 to 48 range the camera is held to, so the two can only agree if the
    // camera wrote here.
    float fieldOfView = 60;
    // The camera cannot know this test-only type, so it has to reach the value through the name
    // declared here.
    static void declare(ClassDecl<LensProbe>& d) { d.field("fieldOfView", &LensProbe::fieldOfView); }
};
THROTTLE_COMPONENT(LensProbe)

// Stands in for a model renderer: a component the camera may fade.
class SeeThroughProbe : public Component {
public:
    float opacity = 1;
    static void declare(ClassDecl<SeeThroughProbe>& d) { d.field("opacity", &SeeThroughProbe::opacity); }
};
THROTTLE_COMPONENT(SeeThroughProbe)

class FollowCameraTest : public PhysicsTest {
protected:
    engine::Object* player = nullptr;
    FollowCamera* cam = nullptr;
    LensProbe* lens = nullptr;
    void SetUp() override {
        PhysicsTest::SetUp();
        ground();
        // Built before the player's car and 30 m to the side: a camera that took the first car it
        // found would stand near x = 30 and fail the x check.
        auto* decoy = car("Traffic", {30, 0.3f, 0});
        decoy->setTag("Untagged");
        field<bool>(carOf(decoy), "playerInput") = false;
        player = car("Car", {0, 0.3f, 0});
        auto* c = object("MainCamera");
        lens = add<LensProbe>(c);
        cam = add<FollowCamera>(c);
        start();
    }
};

TEST_F(FollowCameraTest, SitsBehindAndAboveThePlayersCarLookingAtIt) {
    frames(2);
    Vector3 p = cam->gameObject().position();
    EXPECT_NEAR(p.x, 0, 0.01f) << "it chose the car tagged Player";
    EXPECT_NEAR(p.z, -cam->distance, 0.1f);
    EXPECT_GT(p.y, 2.0f);
    Vector3 look = cam->gameObject().forward();
    EXPECT_GT(look.z, 0.9f);
    EXPECT_LT(look.y, 0.0f);
}

TEST_F(FollowCameraTest, FollowsTheCarAroundACornerWithALag) {
    carOf(player).setInputs(0.7f, 0.6f, 0);
    frames(60);
    // The spot a rigidly attached camera would hold. Height is left out because the gap compares
    // only x and z.
    Vector3 behind = player->position() - player->forward() * cam->distance;
    Vector3 p = cam->gameObject().position();
    float gap = std::hypot(p.x - behind.x, p.z - behind.z);
    EXPECT_GT(gap, 0.1f) << "smoothed, not glued";
    EXPECT_LT(gap, 4.0f) << "but keeping up";
    // A dot product of 0.95 allows about 18 degrees between the view and the line to the car.
    EXPECT_GT(Vector3::dot((player->position() - p).normalized(), cam->gameObject().forward()), 0.95f);
}

TEST_F(FollowCameraTest, FieldOfViewWidensWithSpeedWithinItsRange) {
    frames(10);
    EXPECT_NEAR(cam->fieldOfView, 45, 0.05f) << "parked: the narrow end";
    carOf(player).setInputs(1, 0, 0);
    float last = cam->fieldOfView;
    for (int i = 0; i < 6; ++i) {
        frames(60);
        EXPECT_GE(cam->fieldOfView, last - 1e-3f);
        EXPECT_LE(cam->fieldOfView, 48.0f);
        last = cam->fieldOfView;
    }
    EXPECT_GT(cam->fieldOfView, 46.5f);
    EXPECT_EQ(lens->fieldOfView, cam->fieldOfView) << "the render camera on the object gets the same view";

    // With both ends equal, speed no longer matters, so the view has to climb from below 48 to 76.
    cam->setFovRange(76, 76);
    frames(120);
    EXPECT_NEAR(cam->fieldOfView, 76, 0.1f) << "a boost's range";
    cam->setFovRange(45, 48);
    frames(150);
    EXPECT_LE(cam->fieldOfView, 48.05f);
    EXPECT_EQ(cam->minFov(), 45);
    EXPECT_EQ(cam->maxFov(), 48);
}

TEST_F(FollowCameraTest, StandsStillWhileTheGameIsPaused) {
    carOf(player).setInputs(1, 0, 0);
    frames(30);
    rt->clock().setTimeScale(0);
    // Sampled after the clock stops but with the car under way, so even one frame of easing would
    // break the exact comparisons.
    Vector3 p = cam->gameObject().position();
    float fov = cam->fieldOfView;
    frames(30);
    EXPECT_EQ(cam->gameObject().position(), p);
    EXPECT_EQ(cam->fieldOfView, fov);
}

// Reversing against a wall: the camera's place behind the car is inside it.
class FollowCameraWallTest : public PhysicsTest {
protected:
    engine::Object* player = nullptr;
    engine::Object* wall = nullptr;
    FollowCamera* cam = nullptr;
    engine::Object* passer = nullptr;  // another car, waiting out of the way
    SeeThroughProbe* paint = nullptr;
    void SetUp() override {
        PhysicsTest::SetUp();
        ground();
        player = car("Car", {0, 0.3f, 0});
        wall = object("Wall");
        // The wall is 0.5 m thick, so its face towards the car lies at z = -4 + 0.25 = -3.75, the
        // limit the wall test uses.
        wall->setPosition({0, 2, -4});
        add<physics_impl::BoxCollider>(wall)->size = {20, 4, 0.5f};
        add<SeeThroughProbe>(wall);
        passer = object("Passer");
        passer->setPosition({30, 1.6f, -3.5f});
        add<physics_impl::BoxCollider>(passer)->size = {4, 1.4f, 1.8f};
        // The body marks this as a moving thing, unlike the wall, which has only a collider.
        // Without gravity it stays at the height it is placed at.
        field<bool>(*add<physics_impl::Body>(passer), "useGravity") = false;
        // The paint sits on a child, so fading has to reach below the object that holds the
        // collider.
        paint = add<SeeThroughProbe>(object("Body", passer));
        cam = add<FollowCamera>(object("MainCamera"));
        start();
        frames(2);
    }
    // Length of the unobstructed boom, from the look point above the car to the camera's free
    // place. On a level car, a distance of 4 with height 3 above lookHeight would give 5.
    float fullBoom() const {
        Vector3 pivot = player->position() + Vector3{0, cam->lookHeight, 0};
        Vector3 free = player->position() - player->forward() * cam->distance + Vector3{0, cam->height, 0};
        return Vector3::distance(pivot, free);
    }
};

TEST_F(FollowCameraWallTest, StopsInFrontOfAWallAndEasesBackOutWhenItIsGone) {
    Vector3 p = cam->gameObject().position();
    EXPECT_GT(p.z, -3.75f) << "on the car's side of the wall's face";
    EXPECT_LT(p.z, -1.0f) << "but still behind the car";
    EXPECT_LT(cam->boomLength(), fullBoom() - 2.0f);
    EXPECT_GT(Vector3::dot((player->position() - p).normalized(), cam->gameObject().forward()), 0.9f)
        << "still looking at the car";
    EXPECT_EQ(cam->fadedCount(), 0u) << "the wall is behind the camera now, not in front of the car";

    // The car drives off the wall: the camera keeps in front of it all the way.
    carOf(player).setInputs(0, 0, 1);
    // Checked on every frame, since a look at the end alone would miss a brief pass through the
    // wall.
    for (int i = 0; i < 40; ++i) {
        frames(1);
        EXPECT_GT(cam->gameObject().position().z, -3.75f) << "frame " << i;
    }

    // The wall gone, the camera does not jump back but eases out to its place.
    carOf(player).setInputs(0, 0, 0);
    frames(30);
    // Read while the wall still stands, as the baseline that tells a jump from easing.
    const float pressed = cam->boomLength();
    wall->setActive(false);
    frames(2);
    EXPECT_LT(cam->boomLength(), pressed + 0.5f) << "no jump";
    frames(180);
    EXPECT_NEAR(cam->boomLength(), fullBoom(), 0.2f) << "back out at its distance";
}

TEST_F(FollowCameraWallTest, FadesWhatStandsBetweenItAndTheCarAndRestoresItWhenClear) {
    // The boom needs these frames to reach full length first; otherwise a short boom below could
    // not be blamed on the passer.
    wall->setActive(false);
    frames(180);
    // A car passing right behind the player: the boom goes through moving things, which fade.
    passer->setPosition({0, 1.6f, -3.5f});
    frames(30);
    EXPECT_NEAR(cam->boomLength(), fullBoom(), 0.2f) << "a moving body does not pull the camera in";
    EXPECT_LT(paint->opacity, 0.5f) << "it is drawn see-through";
    EXPECT_EQ(cam->fadedCount(), 1u);

    passer->setPosition({30, 1.6f, -3.5f});
    frames(60);
    // Compared exactly: the fade has to end on the starting opacity, not merely approach it.
    EXPECT_EQ(paint->opacity, 1.0f) << "restored once clear";
    EXPECT_EQ(cam->fadedCount(), 0u);
    EXPECT_EQ(wall->getComponent<SeeThroughProbe>()->opacity, 1.0f) << "what never stood in the way is untouched";
}

}  // namespace
