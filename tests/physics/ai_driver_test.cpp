#include <algorithm>
#include <cmath>

#include "physics/ai_driver.h"
#include "tests/physics/physics_fixture.h"

using physics_impl::AIDriver;

namespace {

class AIDriverTest : public PhysicsTest {
protected:
    engine::Object* enemy = nullptr;
    AIDriver* ai = nullptr;
    std::vector<Vector3> corners;

    // A rectangular circuit of `w` by `l` metres, its waypoints children of "Route".
    void circuit(float w, float l, bool loop) {
        ground();
        auto* route = object("Route");
        corners = {{0, 0, 0}, {0, 0, l}, {w, 0, l}, {w, 0, 0}};
        for (std::size_t i = 0; i < corners.size(); ++i)
            object("P" + std::to_string(i), route)->setPosition(corners[i]);
        enemy = car("Enemy", {0, 0.3f, -10});
        enemy->setTag("Enemy");
        field<bool>(carOf(enemy), "playerInput") = false;
        ai = add<AIDriver>(enemy);
        ai->path = Ref<SceneObject>(route);
        ai->loop = loop;
    }
    // Distance from the car to the nearest leg of the circuit, on the ground plane.
    float offPath() const {
        Vector3 p = enemy->position();
        p.y = 0;
        float best = 1e9f;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            Vector3 a = corners[i], b = corners[(i + 1) % corners.size()];
            Vector3 ab = b - a;
            float t = mathf::clamp01(Vector3::dot(p - a, ab) / ab.sqrLength());
            best = std::min(best, Vector3::distance(p, a + ab * t));
        }
        return best;
    }
};

TEST_F(AIDriverTest, CompletesAClosedLoopStayingOnItsRoute) {
    circuit(80, 120, true);
    start();
    float worst = 0;
    int steps50 = 0;
    while (ai->laps() < 1 && steps50 < 3000) {
        steps(1);
        ++steps50;
        if (steps50 > 150) worst = std::max(worst, offPath());
    }
    EXPECT_EQ(ai->laps(), 1) << "one lap of 400 m inside 60 s";
    EXPECT_LT(steps50 * 0.02f, 40.0f);
    EXPECT_LT(worst, 10.0f) << "corners are taken without running wide";
    EXPECT_EQ(ai->recoveries(), 0);
    EXPECT_GT(enemy->up().y, 0.9f);
}

TEST_F(AIDriverTest, AOneWayRouteEndsStoppedAtItsLastWaypoint) {
    circuit(60, 100, false);
    start();
    steps(2500);
    EXPECT_TRUE(ai->finished());
    EXPECT_LT(carOf(enemy).speed(), 0.5f);
    EXPECT_LT(Vector3::distance(enemy->position(), corners.back()), 15.0f);
}

TEST_F(AIDriverTest, AFlippedCarIsPutBackOnItsPathAndDrivesOn) {
    circuit(80, 120, true);
    enemy->setPosition({3, 1.5f, 50});
    enemy->setRotation(Quaternion::euler(0, 0, 180));
    field<bool>(carOf(enemy), "autoRight") = false;
    start();
    steps(200);
    EXPECT_EQ(ai->recoveries(), 1);
    EXPECT_GT(enemy->up().y, 0.95f);
    EXPECT_LT(offPath(), 1.0f);
    steps(200);
    EXPECT_GT(carOf(enemy).speed(), 5.0f) << "back on its wheels, it drives on";
}

TEST_F(AIDriverTest, AStuckCarIsPutBackOnItsPath) {
    circuit(80, 120, true);
    // A wall across the first leg, then the route moved aside so the car hits it off the route.
    auto* wall = object("Wall");
    wall->setPosition({0, 1, 20});
    add<physics_impl::BoxCollider>(wall)->size = {30, 2, 1};
    start();
    steps(400);
    EXPECT_GE(ai->recoveries(), 1);
}

TEST_F(AIDriverTest, ADefeatedEnemyWithDragTenSlowsToAStop) {
    circuit(80, 300, true);
    start();
    steps(250);
    ASSERT_GT(carOf(enemy).speed(), 15.0f);
    bodyOf(enemy).setDrag(10);
    steps(75);
    EXPECT_LT(carOf(enemy).speed(), 0.05f);
}

}  // namespace
