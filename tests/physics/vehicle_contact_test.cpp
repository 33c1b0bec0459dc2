// What the vehicle package reports about its contact with the world, for
// the sound and the effects: sideways tyre slip, the impulse of a hit, and
// the throttle it used.
#include <algorithm>

#include "physics/colliders.h"
#include "tests/physics/physics_fixture.h"

namespace {

class VehicleContactTest : public PhysicsTest {
protected:
    engine::Object* player = nullptr;
    physics_impl::RaycastCar& vc() { return carOf(player); }
    // A car on open ground, settled on its wheels.
    void settle(Vector3 at = {0, 0.7f, 0}) {
        ground();
        player = car("Car", at);
        start();
        steps(50);
    }
    // Drives at `speed` m/s into a wall 30 m ahead; the largest impulse read while it hits.
    float hitWallAt(float speed) {
        restart();
        player = carBeforeAWall();
        float largest = 0, before = 0;
        for (int i = 0; i < 400; ++i) {
            // Held at the speed until the nose is a metre from the wall, then free.
            if (player->position().z < 26) bodyOf(player).setVelocity({0, 0, speed});
            if (player->position().z < 24) before = std::max(before, vc().feel().contactImpulse);
            steps(1);
            largest = std::max(largest, vc().feel().contactImpulse);
        }
        EXPECT_LT(before, 1.0f) << "rolling over open ground is no hit";
        return largest;
    }
};

TEST_F(VehicleContactTest, SlipIsTheSidewaysSpeedOfTheTyresOnTheGround) {
    settle();
    vc().setInputs(1, 0, 0);
    steps(100);
    EXPECT_LT(vc().feel().tyreSlip, 0.3f) << "driving straight, the tyres roll";
    EXPECT_GT(vc().speed(), 8.0f);

    // Shoved sideways at 8 m/s, the tyres slide at about that speed.
    const Vector3 v = bodyOf(player).velocity();
    bodyOf(player).setVelocity(v + player->right() * 8.0f);
    steps(1);
    EXPECT_GT(vc().feel().tyreSlip, 5.0f);
    EXPECT_LT(vc().feel().tyreSlip, 9.0f);

    restart();
    ground();
    player = car("Car", {0, 20, 0});
    start();
    steps(2);
    bodyOf(player).setVelocity({6, 0, 0});
    steps(1);
    EXPECT_EQ(vc().feel().tyreSlip, 0.0f) << "in the air no tyre touches the ground";
}

TEST_F(VehicleContactTest, AHarderHitHasALargerImpulse) {
    const float soft = hitWallAt(4);
    const float hard = hitWallAt(16);
    EXPECT_GT(soft, 500.0f);
    EXPECT_GT(hard, 2 * soft);
    // A hit cannot take more than all of the car's momentum and give it back again.
    EXPECT_LT(hard, 2 * 1200.0f * 16);
}

TEST_F(VehicleContactTest, ThrottleIsWhatTheEngineWasAskedForInTheLastStep) {
    settle();
    EXPECT_EQ(vc().feel().drive, 0.0f);
    vc().setInputs(0.6f, 0, 0);
    steps(1);
    EXPECT_FLOAT_EQ(vc().feel().drive, 0.6f);
    vc().killEngine();
    steps(1);
    EXPECT_EQ(vc().feel().drive, 0.0f) << "a dead engine drives nothing";
}

}  // namespace
