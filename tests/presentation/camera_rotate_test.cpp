/*
 * Drives a CameraRotate through simulated mouse axes, keys and frames, then checks its requested
 * angles and distances against the camera's real pose. The component keeps a requested state that
 * input changes at once, while the camera eases after it, so tests either run a single frame to
 * read the request or many frames to let the pose settle. build() places the camera, adds the
 * component and starts the runtime, and has to run before a test touches cam or orbit. Table tests
 * call fresh() and build() per case so that no zoom or angle carries over.
 */
#include <cmath>
#include <vector>

#include "presentation/CameraRotate.h"
#include "tests/support/fixture.h"

namespace {

class CameraRotateTest : public RuntimeTest {
protected:
    engine::Object* cam = nullptr;
    engine::Object* target = nullptr;
    CameraRotate* orbit = nullptr;

    // The pose and target are set before start(), so the component begins from them. The camera
    // stands 10 from the target, yet the orbit distance begins at 5, which the expected values
    // below build on.
    void build(Vector3 euler = {}, bool withTarget = true) {
        cam = object("Main Camera");
        cam->setPosition({0, 1, -10});
        cam->setEulerAngles(euler);
        orbit = add<CameraRotate>(cam);
        if (withTarget) {
            target = object("Car");
            target->setPosition({0, 1, 0});
            orbit->targetObject = target;
        }
        start();
    }
    void axis(const char* name, float v) { rt->input().setAxis(name, v); }
    // Measures to the component's own targetObject, because target stays null when build() runs
    // without one.
    float distanceToTarget() const { return Vector3::distance(cam->position(), orbit->targetObject->position()); }
    // cam, target and orbit still point at the previous case's objects after this, so build() must
    // follow before they are used.
    void fresh() {
        TearDown();
        SetUp();
    }
};

TEST_F(CameraRotateTest, WithoutATargetItMakesOneInFrontAndOrbitsIt) {
    build({}, false);
    frames(3);
    std::vector<SceneObject*> targets;
    for (SceneObject* r : world().roots())
        if (r->name() == "Cam Target") targets.push_back(r);
    ASSERT_EQ(targets.size(), 1u) << "set-up runs on enable and on start, but keeps the target it made";
    // The camera is at z -10 facing +z, so a target 5 ahead of it lands at z -5.
    EXPECT_EQ(targets[0]->position(), (Vector3{0, 1, -5}));
    EXPECT_EQ(orbit->targetObject, targets[0]);
    axis("Mouse X", 1);
    frames(60);
    EXPECT_NEAR(distanceToTarget(), 5.0f, 1e-3f);
}

TEST_F(CameraRotateTest, PitchStaysWithinItsLimitsWhileYawAccumulates) {
    build();
    // One axis unit is 4 degrees and pitch moves against the axis sign, so five frames ask for 200
    // degrees and are held at 80.
    axis("Mouse Y", -10);  // 40 degrees of pitch a frame
    frames(5);
    EXPECT_FLOAT_EQ(orbit->pitch(), 80.0f);
    frames(5);
    EXPECT_FLOAT_EQ(orbit->pitch(), 80.0f);
    axis("Mouse Y", 10);
    // From 80, four frames of -40 reach -80; the other six would carry pitch on to -320 without
    // the limit.
    frames(10);
    EXPECT_FLOAT_EQ(orbit->pitch(), -80.0f);
    axis("Mouse Y", 0);
    axis("Mouse X", 10);  // 40 degrees of yaw a frame
    frames(20);
    EXPECT_FLOAT_EQ(orbit->yaw(), 800.0f) << "yaw is never wrapped";
    // The camera eases after the requested angles and always faces the target.
    frames(200);
    // Input stops first, since the easing camera trails a yaw that is still growing. Yaw is 8800
    // by now, and comparing rotations ignores the whole turns.
    axis("Mouse X", 0);
    frames(200);
    EXPECT_LT(Quaternion::angle(cam->rotation(), Quaternion::euler(-80, orbit->yaw(), 0)), 0.05f);
    Vector3 toTarget = (target->position() - cam->position()).normalized();
    EXPECT_GT(Vector3::dot(toTarget, cam->forward()), 0.9999f);
}

TEST_F(CameraRotateTest, DistanceCoversTenPercentOfTheGapEachFrame) {
    build();
    axis("Mouse ScrollWheel", -0.5f);  // requested distance 5 -> 7
    frames(1);
    // A scroll left on the axis would keep changing the requested distance in later frames.
    axis("Mouse ScrollWheel", 0);
    EXPECT_FLOAT_EQ(orbit->requestedDistance(), 7.0f);
    // The gap starts at 2 and a tenth of what remains is covered per frame: 5 + 0.2 = 5.2, then
    // 5.2 + 0.18 = 5.38, then 5.38 + 0.162 = 5.542.
    std::vector<float> expected{5.2f, 5.38f, 5.542f, 5.6878f};
    EXPECT_NEAR(orbit->distance(), expected[0], 1e-4f);
    EXPECT_NEAR(distanceToTarget(), expected[0], 1e-4f);
    for (std::size_t i = 1; i < expected.size(); ++i) {
        frames(1);
        EXPECT_NEAR(orbit->distance(), expected[i], 1e-4f) << "frame " << i;
    }
    frames(300);
    EXPECT_NEAR(distanceToTarget(), 7.0f, 1e-3f);
}

TEST_F(CameraRotateTest, ZoomIsProportionalAndClampedToItsRange) {
    struct Case {
        float scroll;
        float requested;
    } cases[] = {
        {0.1f, 5.0f - 0.1f * 0.02f * 40 * 5},  // 4.6
        {-0.1f, 5.0f + 0.1f * 0.02f * 40 * 5},
        {5.0f, 0.6f},     // far past the near limit
        {-50.0f, 20.0f},  // far past the far limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        // The zoom step scales with the current distance, so a case must start again from 5 for
        // its expected value to hold.
        fresh();
        build();
        axis("Mouse ScrollWheel", c.scroll);
        frames(1);
        EXPECT_NEAR(orbit->requestedDistance(), c.requested, 1e-4f);
    }
}

TEST_F(CameraRotateTest, ModifierDragZoomsOnlyWithAllThreeHeld) {
    struct Case {
        bool middle, alt, ctrl;
        float requested;
    } cases[] = {
        {true, true, true, 5.0f - 1 * 0.02f * 40 * 0.125f * 5},  // 4.5
        {false, true, true, 5.0f},
        {true, false, true, 5.0f},
        {true, true, false, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.middle << c.alt << c.ctrl);
        fresh();
        build();
        rt->input().setPointer(2, c.middle);
        rt->input().setKey(std::string(keys::leftAlt), c.alt);
        rt->input().setKey(std::string(keys::leftControl), c.ctrl);
        axis("Mouse Y", 1);
        frames(1);
        // With all three held the step is an eighth of the scroll wheel's: 0.02 * 40 * 0.125 * 5 =
        // 0.5.
        EXPECT_NEAR(orbit->requestedDistance(), c.requested, 1e-5f);
    }
}

TEST_F(CameraRotateTest, TargetOffsetIsSubtractedFromTheOrbitPosition) {
    build();
    orbit->targetOffset = {0, -2, 0};
    // The offset is set after start() and still counts on the next frame: y becomes 1 - (-2) = 3.
    frames(1);
    // Facing +z at distance 5 from (0, 1, 0), then lifted by the offset.
    EXPECT_NEAR(cam->position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(cam->position().z, -5.0f, 1e-4f);
}

// The camera starts from the angles it was placed at: read unsigned, a
// negative yaw or pitch would swing it to the mirrored side on its own.
TEST_F(CameraRotateTest, APlacedCameraHoldsItsAnglesWithoutInput) {
    const Vector3 placements[] = {{20, 30, 0}, {-20, -30, 0}, {10, 200, 0}, {-35, 300, 0}, {0, 0, 0}};
    for (Vector3 e : placements) {
        SCOPED_TRACE(testing::Message() << "pitch " << e.x << " yaw " << e.y);
        fresh();
        build(e);
        Quaternion placed = cam->rotation();
        // Enough frames for a wrongly read start angle to show up as drift, even through the
        // easing.
        frames(200);
        EXPECT_LT(Quaternion::angle(cam->rotation(), placed), 0.05f);
    }
}

TEST_F(CameraRotateTest, ClampAngleWrapsOnceThenClamps) {
    // One turn at most is added or removed before clamping: -400 becomes -40, but -800 becomes
    // only -440. That case uses limits of 1000 so the clamp cannot hide the single wrap.
    struct Case {
        float angle, min, max, result;
    } cases[] = {
        {45, -80, 80, 45},  {100, -80, 80, 80},        {-100, -80, 80, -80}, {-400, -80, 80, -40},
        {400, -80, 80, 40}, {-800, -1000, 1000, -440}, {80, -80, 80, 80},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(CameraRotate::ClampAngle(c.angle, c.min, c.max), c.result) << c.angle;
}

}  // namespace
