/*
 * Drags a rotationCamera with the primary pointer and checks the yaw and pitch it stores as well
 * as the rotation it writes to its object. The start angles come from the object's pose, so tests
 * set that before start(). drag() leaves the pointer held and the axes set, so a test that wants
 * the camera at rest must release the pointer itself.
 */
#include <vector>

#include "presentation/rotationCamera.h"
#include "tests/support/fixture.h"

namespace {

class RotationCameraTest : public RuntimeTest {
protected:
    engine::Object* viewer = nullptr;
    rotationCamera* look = nullptr;

    void build(Vector3 euler) {
        viewer = object("Viewer");
        viewer->setEulerAngles(euler);
        look = add<rotationCamera>(viewer);
        start();
        frames(1);
    }
    // One frame of drag with the primary pointer held.
    void drag(float x, float y) {
        rt->input().setPointer(0, true);
        rt->input().setAxis("Mouse X", x);
        rt->input().setAxis("Mouse Y", y);
        frames(1);
    }
    void fresh() {
        TearDown();
        SetUp();
    }
};

// The limit is tested on the pitch before a drag, not on the result. From 350, drags of 100 give
// 250, 150 and 50 without stopping at the limit, and from 75 a drag of -10 still reaches 85, after
// which the second one is ignored.
TEST_F(RotationCameraTest, PitchPastALimitOnlyMovesBackTowardsTheRange) {
    struct Case {
        const char* what;
        float startPitch;
        std::vector<float> drags;  // vertical axis per frame
        float pitch;
    } cases[] = {
        // 10 degrees up reads as 350: above MaxX, so lifting drags do nothing.
        {"up drag above the top", 350, {-5, -5}, 350},
        {"down drags above the top", 350, {100, 100, 100}, 50},
        {"back in range both ways", 350, {100, 100, 100, -5}, 55},
        {"inside the range", 40, {-10, 20}, 30},
        {"at the bottom, drag further down", 0, {5}, 0},
        {"at the bottom, drag back up", 0, {-5}, 5},
        {"crossing the top from inside", 75, {-10, -10}, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        build({c.startPitch, 0, 0});
        for (float y : c.drags) drag(0, y);
        EXPECT_NEAR(look->pitch(), c.pitch, 1e-3f);
        EXPECT_LT(Quaternion::angle(viewer->rotation(), Quaternion::euler(c.pitch, 0, 0)), 0.01f);
    }
}

TEST_F(RotationCameraTest, YawFollowsHorizontalDragOnlyWhileHeld) {
    build({20, 90, 0});
    EXPECT_NEAR(look->yaw(), 90.0f, 1e-3f);
    drag(15, 0);
    drag(15, 0);
    EXPECT_NEAR(look->yaw(), 120.0f, 1e-3f);
    // The horizontal axis still reads 15, so only the released pointer keeps yaw at 120.
    rt->input().setPointer(0, false);
    frames(3);
    EXPECT_NEAR(look->yaw(), 120.0f, 1e-3f);
    // Applied every frame with no roll, whatever turned the object meanwhile.
    viewer->setEulerAngles({0, 0, 30});
    frames(1);
    EXPECT_LT(Quaternion::angle(viewer->rotation(), Quaternion::euler(20, 120, 0)), 0.01f);
}

TEST_F(RotationCameraTest, SpeedScalesTheDrag) {
    viewer = object("Viewer");
    look = add<rotationCamera>(viewer);
    // Speed multiplies both axes: yaw gains 2.5 * 4 = 10 and pitch falls by 2.5 * 2 = 5, from 30
    // to 25.
    look->Speed = 2.5f;
    viewer->setEulerAngles({30, 0, 0});
    start();
    frames(1);
    drag(4, 2);
    EXPECT_NEAR(look->yaw(), 10.0f, 1e-3f);
    EXPECT_NEAR(look->pitch(), 25.0f, 1e-3f);
}

}  // namespace
