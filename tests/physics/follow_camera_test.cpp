/*
 * Checks the camera's place, lag and field of view against a car driven in a headless world. SetUp
 * puts two cars and a camera object in the scene and starts it; the tests then give the car
 * inputs, run frames and read the camera. The camera object also carries a small probe component,
 * which shows that the field of view is passed on to a neighbour.
 */
#include "physics/follow_camera.h"

#include "tests/physics/physics_fixture.h"

using physics_impl::FollowCamera;

namespace {

// Stands in for a render camera: a component with its own field of view.
class LensProbe : public Component {
public:
    float fieldOfView = 60;
    static void declare(ClassDecl<LensProbe>& d) { d.field("fieldOfView", &LensProbe::fieldOfView); }
};
THROTTLE_COMPONENT(LensProbe)

class FollowCameraTest : public PhysicsTest {
protected:
    engine::Object* player = nullptr;
    FollowCamera* cam = nullptr;
    LensProbe* lens = nullptr;
    void SetUp() override {
        PhysicsTest::SetUp();
        ground();
        // car() tags every car Player, so the decoy is untagged. It is created first and stands at
        // x = 30, so a camera that picked the first car would show up far from x = 0.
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
    // The spot an unsmoothed camera would hold. Only the x and z distance to it is measured, as
    // the camera also sits higher than the car.
    Vector3 behind = player->position() - player->forward() * cam->distance;
    Vector3 p = cam->gameObject().position();
    float gap = std::hypot(p.x - behind.x, p.z - behind.z);
    EXPECT_GT(gap, 0.1f) << "smoothed, not glued";
    EXPECT_LT(gap, 4.0f) << "but keeping up";
    EXPECT_GT(Vector3::dot((player->position() - p).normalized(), cam->gameObject().forward()), 0.95f);
}

TEST_F(FollowCameraTest, FieldOfViewWidensWithSpeedWithinItsRange) {
    frames(10);
    EXPECT_NEAR(cam->fieldOfView, 45, 0.05f) << "parked: the narrow end";
    carOf(player).setInputs(1, 0, 0);
    float last = cam->fieldOfView;
    for (int i = 0; i < 6; ++i) {
        frames(60);
        // The view may not shrink while the car gains speed; the 1e-3 leaves room for rounding
        // once it levels off.
        EXPECT_GE(cam->fieldOfView, last - 1e-3f);
        EXPECT_LE(cam->fieldOfView, 48.0f);
        last = cam->fieldOfView;
    }
    EXPECT_GT(cam->fieldOfView, 46.5f);
    EXPECT_EQ(lens->fieldOfView, cam->fieldOfView) << "the render camera on the object gets the same view";

    // With both ends equal the speed no longer matters, so the view can only settle at 76.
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
    // Paused while the car is moving, so a camera that kept easing towards it would change its
    // position or view.
    rt->clock().setTimeScale(0);
    Vector3 p = cam->gameObject().position();
    float fov = cam->fieldOfView;
    frames(30);
    EXPECT_EQ(cam->gameObject().position(), p);
    EXPECT_EQ(cam->fieldOfView, fov);
}

}  // namespace
