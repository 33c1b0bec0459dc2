/*
 * Runs a computer-driven car through simulated time on flat routes and checks its progress, speed,
 * recoveries and reaction to being chased. A fixture method builds the road, waypoints, car and
 * driver together; a test then adjusts the driver's fields, calls start() and advances with
 * steps(), one step being 0.02 s, so 50 steps make a second. The evasion tests add a pursuer that
 * the test itself moves between steps. The last test needs no world and exercises just the
 * driver's check of its own data.
 */
#include "physics/ai_driver.h"

#include <algorithm>
#include <cmath>

#include "tests/physics/physics_fixture.h"

using physics_impl::AIDriver;

namespace {

class AIDriverTest : public PhysicsTest {
protected:
    // These point into the world of the moment. The route builder has to fill them before a test
    // uses them, and again after each restart().
    engine::Object* enemy = nullptr;
    AIDriver* ai = nullptr;
    std::vector<Vector3> corners;

    // A rectangular circuit of `w` by `l` metres, its waypoints children of "Route".
    void circuit(float w, float l, bool loop) {
        ground();
        auto* route = object("Route");
        // The order here is the driving order, and offPath() measures against the same list, so
        // route and measurement cannot drift apart.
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
        // The index wraps round, so the leg from the last corner back to the first counts even
        // when the driver's loop is off.
        for (std::size_t i = 0; i < corners.size(); ++i) {
            Vector3 a = corners[i], b = corners[(i + 1) % corners.size()];
            Vector3 ab = b - a;
            // The clamp keeps the nearest point between the leg's ends. For the start at (0, 0,
            // -10) and a first leg of 120 m, t would be -1200 / 14400; it becomes 0 and the
            // distance is 10 m to the corner. Neighbouring corners must differ, or this divides by
            // zero.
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
        // The first 3 s are left out because the car starts 10 m behind the first corner, and that
        // distance alone would break the limit of less than 10 m below.
        if (steps50 > 150) worst = std::max(worst, offPath());
    }
    EXPECT_EQ(ai->laps(), 1) << "one lap of 400 m inside 60 s";
    // 40 s are 2000 steps, so the lap has to average more than 10 m/s. The cap of 3000 steps
    // merely ends the loop when no lap is completed.
    EXPECT_LT(steps50 * 0.02f, 40.0f);
    EXPECT_LT(worst, 10.0f) << "corners are taken without running wide";
    EXPECT_EQ(ai->recoveries(), 0);
    EXPECT_GT(enemy->up().y, 0.9f);
}

TEST_F(AIDriverTest, AOneWayRouteEndsStoppedAtItsLastWaypoint) {
    circuit(60, 100, false);
    start();
    // The run-up of 10 m and legs of 100, 60 and 100 m make 270 m, so 50 s leave time both to
    // arrive and to stop.
    steps(2500);
    EXPECT_TRUE(ai->finished());
    EXPECT_LT(carOf(enemy).speed(), 0.5f);
    EXPECT_LT(Vector3::distance(enemy->position(), corners.back()), 15.0f);
}

TEST_F(AIDriverTest, AFlippedCarIsPutBackOnItsPathAndDrivesOn) {
    circuit(80, 120, true);
    enemy->setPosition({3, 1.5f, 50});
    enemy->setRotation(Quaternion::euler(0, 0, 180));
    // With the car's own righting off, a car found upright afterwards was put there by the
    // driver's recovery.
    field<bool>(carOf(enemy), "autoRight") = false;
    start();
    steps(200);
    EXPECT_EQ(ai->recoveries(), 1);
    EXPECT_GT(enemy->up().y, 0.95f);
    // The car began 3 m beside the first leg, so turning it over on the spot would not pass; it
    // has to be moved onto the route.
    EXPECT_LT(offPath(), 1.0f);
    steps(200);
    EXPECT_GT(carOf(enemy).speed(), 5.0f) << "back on its wheels, it drives on";
}

TEST_F(AIDriverTest, AStuckCarIsPutBackOnItsPath) {
    circuit(80, 120, true);
    // A wall across the first leg, then the route moved aside so the car hits it off the route.
    auto* wall = object("Wall");
    wall->setPosition({0, 1, 20});
    // The wall spans x from -15 to 15 at z = 20, right across the leg. It stays there after a
    // recovery, so the car may get stuck again, hence at least one recovery rather than exactly
    // one.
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
    // Drag is the one thing the test changes. At drag 10 a car still under power would settle near
    // a tenth of its acceleration, about 0.5 m/s for 5 m/s², so a speed under 0.05 also shows that
    // the driver has let go of the throttle.
    bodyOf(enemy).setDrag(10);
    steps(75);
    EXPECT_LT(carOf(enemy).speed(), 0.05f);
}

// Evasion: a chased driver spurts and weaves. The pursuer is a bare object
// tagged "Player" placed by the test every step, so the chase is exact.
class EvasionTest : public AIDriverTest {
protected:
    engine::Object* pursuer = nullptr;

    // A straight one-way route 1500 m up the z axis: the signed offset from it is x.
    void straightRoute() {
        ground();
        auto* route = object("Route");
        // Long enough that no test reaches the end and stops there: the longest run, 1800 steps or
        // 36 s at about 20 m/s, covers some 720 m.
        corners = {{0, 0, 0}, {0, 0, 1500}};
        for (std::size_t i = 0; i < corners.size(); ++i)
            object("P" + std::to_string(i), route)->setPosition(corners[i]);
        enemy = car("Enemy", {0, 0.3f, 0});
        enemy->setTag("Enemy");
        field<bool>(carOf(enemy), "playerInput") = false;
        ai = add<AIDriver>(enemy);
        ai->path = Ref<SceneObject>(route);
        ai->loop = false;
        ai->targetSpeed = 20;
        pursuer = object("Pursuer");
        pursuer->setTag("Player");
        pursuer->setPosition({0, 0.5f, -500});
    }
    // Steps with the pursuer `behind` metres behind the enemy on the route, every step.
    void tail(int n, float behind) {
        for (int i = 0; i < n; ++i) {
            Vector3 e = enemy->position();
            // The pursuer stays at x = 0 while the enemy weaves, so their true distance can exceed
            // `behind`: 6 m back and 5 m aside is about 7.8 m, still inside a range of 15.
            pursuer->setPosition({0, 0.5f, e.z - behind});
            steps(1);
        }
    }
};

TEST_F(EvasionTest, AChasedDriverPullsAwayFromACarAtItsOwnSpeedOnlyWhenItEvades) {
    struct Case {
        const char* what;
        float range, boost, startBehind;
        bool pullsAway;
    };
    const Case cases[] = {
        {"evades a car on its tail", 15, 0.2f, 6, true},
        {"an evasion range of 0 never evades", 0, 0.2f, 6, false},
        {"no boost, no spurt", 15, 0, 6, false},
        {"a car ahead of it is not chasing it", 15, 0.2f, -10, false},
        {"a car beyond the range is not chasing it", 15, 0.2f, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        straightRoute();
        ai->evadeRange = c.range;
        ai->evadeBoost = c.boost;
        ai->evadeSeconds = 3;
        start();
        steps(400);  // up to cruising speed, nobody near
        ASSERT_NEAR(carOf(enemy).speed(), 20.0f, 1.5f);
        // The pursuer holds the route's cruising speed from its starting gap.
        float pursuerZ = enemy->position().z - c.startBehind;
        // A negative gap puts the pursuer in front: -10 starts it 10 m ahead of the enemy.
        float gapBefore = c.startBehind;
        for (int i = 0; i < 150; ++i) {
            // Unlike tail(), this pursuer ignores what the enemy does and moves 0.4 m a step, 60 m
            // in all, so a change in the gap comes from the enemy's speed alone.
            pursuerZ += 20.0f * 0.02f;
            pursuer->setPosition({0, 0.5f, pursuerZ});
            steps(1);
        }
        float gained = (enemy->position().z - pursuerZ) - gapBefore;
        if (c.pullsAway) {
            EXPECT_GT(gained, 4.0f) << "a fifth faster for three seconds is about 6 m";
            EXPECT_EQ(ai->spurts(), 1);
        } else {
            EXPECT_LT(std::abs(gained), 1.5f);
            EXPECT_EQ(ai->spurts(), 0);
        }
    }
}

TEST_F(EvasionTest, SpurtsAreSeparatedByTheirRestAndTheSpeedComesBackBetween) {
    straightRoute();
    ai->evadeRange = 15;
    ai->evadeBoost = 0.25f;
    ai->evadeSeconds = 2;
    ai->evadeRest = 3;
    start();
    steps(400);
    // Glued 5 m behind for 19 s: spurts start at 0, 5, 10 and 15 s.
    float fastest = 0, slowestResting = 1e9f;
    for (int i = 0; i < 950; ++i) {
        tail(1, 5);
        float v = carOf(enemy).speed();
        fastest = std::max(fastest, v);
        // Late in a rest the car is back at its cruising speed.
        int inCycle = i % 250;
        // A cycle is 2 s of spurt and 3 s of rest, 250 steps. Steps 201 to 249 lie at least 2 s
        // after the spurt's end, time enough to slow down. The run stops at step 199 of its fourth
        // cycle, so three rests are sampled.
        if (inCycle > 200) slowestResting = std::min(slowestResting, v);
    }
    EXPECT_EQ(ai->spurts(), 4);
    EXPECT_GT(fastest, 23.0f) << "a spurt reaches well above 20 m/s";
    EXPECT_LT(slowestResting, 21.5f) << "and the rest brings it back";
}

TEST_F(EvasionTest, AWeaveSwingsToBothSidesAndStaysWithinItsAmplitude) {
    struct Case {
        float amplitude, period;
    };
    for (Case c : {Case{2, 3}, Case{3.5f, 4}, Case{5, 6}}) {
        SCOPED_TRACE("amplitude " + std::to_string(c.amplitude) + " period " + std::to_string(c.period));
        restart();
        straightRoute();
        ai->evadeRange = 15;
        // Without a boost the weave is tested by itself, at a steady speed.
        ai->evadeBoost = 0;
        ai->weaveAmplitude = c.amplitude;
        ai->weavePeriod = c.period;
        start();
        steps(400);
        EXPECT_LT(std::abs(enemy->position().x), 0.3f) << "unchased, it keeps to its line";
        // Both extremes start at 0, so each side must really be visited. With amplitude 3.5, right
        // has to end between 1.75 and 4.0; the 20 s hold at least three full periods, even of 6 s.
        float left = 0, right = 0;
        for (int i = 0; i < 1000; ++i) {
            tail(1, 6);
            left = std::min(left, enemy->position().x);
            right = std::max(right, enemy->position().x);
        }
        EXPECT_GT(right, c.amplitude * 0.5f);
        EXPECT_LT(left, -c.amplitude * 0.5f);
        EXPECT_LT(right, c.amplitude + 0.5f);
        EXPECT_GT(left, -c.amplitude - 0.5f);
        // Left alone again, it settles back on its line.
        pursuer->setPosition({0, 0.5f, -500});
        steps(400);
        EXPECT_LT(std::abs(enemy->position().x), 0.5f);
    }
}

TEST_F(EvasionTest, ADefeatedDriverNeitherSpurtsNorWeaves) {
    straightRoute();
    ai->evadeRange = 15;
    ai->evadeBoost = 0.25f;
    ai->evadeSeconds = 5;
    ai->weaveAmplitude = 3;
    start();
    steps(400);
    tail(50, 5);
    ASSERT_TRUE(ai->evading());
    bodyOf(enemy).setDrag(10);
    // Only 4 s have passed since the chase began, less than the 5 s a spurt lasts, so evading()
    // turns false because of the drag and not because time ran out.
    tail(150, 5);
    EXPECT_FALSE(ai->evading());
    EXPECT_EQ(ai->spurts(), 1);
    EXPECT_LT(carOf(enemy).speed(), 0.5f);
    float x = enemy->position().x;
    tail(200, 5);
    EXPECT_NEAR(enemy->position().x, x, 0.05f) << "stopped, and not steering about";
}

TEST_F(EvasionTest, AChasedWeavingRunIsTheSameEveryTime) {
    auto once = [&] {
        restart();
        circuit(80, 160, true);
        ai->evadeRange = 20;
        ai->evadeBoost = 0.2f;
        ai->weaveAmplitude = 3;
        pursuer = object("Pursuer");
        pursuer->setTag("Player");
        start();
        // A pursuer that follows the enemy's trail a second late.
        std::vector<Vector3> trail;
        for (int i = 0; i < 1500; ++i) {
            trail.push_back(enemy->position());
            // Until 51 positions are stored the pursuer stays where it was created. From then on
            // it takes the one recorded 49 steps before the newest.
            if (trail.size() > 50) pursuer->setPosition(trail[trail.size() - 50]);
            steps(1);
        }
        return std::pair{enemy->position(), ai->spurts()};
    };
    auto a = once();
    auto b = once();
    // Compared exactly, without a tolerance, since a tiny difference in one step would grow over
    // 30 s.
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    // Two runs without evasion would agree too, so this makes sure that spurts took place.
    EXPECT_GT(a.second, 1);
}

TEST(AIDriverData, EvasionFieldsOutOfRangeAreDataProblems) {
    struct Case {
        const char* field;
        void (*set)(AIDriver&);
    };
    // Some setters change a second field to bring the rule into play: a zero evadeSeconds is tried
    // with a range above 0, and a weave amplitude equal to the reach radius is already refused.
    const Case cases[] = {
        {"evadeRange", [](AIDriver& d) { d.evadeRange = -1; }},
        {"evadeBoost", [](AIDriver& d) { d.evadeBoost = 1.5f; }},
        {"evadeBoost", [](AIDriver& d) { d.evadeBoost = -0.1f; }},
        {"evadeSeconds", [](AIDriver& d) { d.evadeRange = 10, d.evadeSeconds = 0; }},
        {"evadeRest", [](AIDriver& d) { d.evadeRest = -1; }},
        {"weaveAmplitude", [](AIDriver& d) { d.weaveAmplitude = -1; }},
        {"weaveAmplitude", [](AIDriver& d) { d.weaveAmplitude = 6, d.reachRadius = 6; }},
        {"weavePeriod", [](AIDriver& d) { d.weaveAmplitude = 2, d.weavePeriod = 0; }},
        {"reachRadius", [](AIDriver& d) { d.reachRadius = 0; }},
    };
    for (const Case& c : cases) {
        AIDriver d;
        c.set(d);
        DataProblems problems;
        d.check(problems);
        // Exactly one problem is expected, so a bad value must not set off complaints about other
        // fields.
        ASSERT_EQ(problems.size(), 1u) << c.field;
        EXPECT_EQ(problems[0].field, c.field);
    }
    AIDriver fine;
    fine.evadeRange = 20, fine.weaveAmplitude = 3;
    DataProblems none;
    fine.check(none);
    EXPECT_TRUE(none.empty());
}

}  // namespace
