// What the car reports of its tyres and hits for the effects that show them.
#include <cmath>
#include <string>

#include "engine/render_components.h"
#include "presentation/VehicleEffects.h"
#include "tests/physics/physics_fixture.h"

using physics_impl::RaycastCar;

namespace {

class VehicleFeelTest : public PhysicsTest {
protected:
    engine::Object* player = nullptr;
    void build(float friction = 1.0f) {
        ground(friction);
        player = car("Car", {0, 0.7f, 0});
        start();
        steps(50);  // settled on its wheels
    }
    RaycastCar& vc() { return carOf(player); }
    float mostSkid() const {
        const VehicleFeel f = carOf(player).feel();
        float most = 0;
        for (const auto& w : f.wheels) most = std::max(most, w.skid);
        return most;
    }
};

// The handling is arcade grip: a full-lock turn at speed holds its line, and
// a handbrake turn breaks the rear loose.
TEST_F(VehicleFeelTest, AHandbrakeTurnSlidesWhileAGrippingTurnAndAStraightRunDoNot) {
    struct Case {
        const char* name;
        float steer;
        bool handbrake;
        bool slides;  // the chassis slides sideways: tyre smoke
        int marks;    // 1 the tyres lay rubber, 0 none, -1 either (a front tyre may scrub at full lock)
    };
    for (Case c : {Case{"straight", 0, false, false, 0}, Case{"full lock at speed", 1, false, false, -1},
                   Case{"handbrake turn", 0.6f, true, true, 1}}) {
        restart();
        build();
        vc().setInputs(1, 0, 0);
        steps(150);  // about 20 m/s
        float peakSlip = 0, peakSkid = 0;
        if (c.handbrake) {
            // The player's handbrake: the override carries no handbrake, so press the key.
            vc().clearInputs();
            rt->input().setAxis("Vertical", 1);
            rt->input().setAxis("Horizontal", c.steer);
            rt->input().setKey("LeftShift", true);
        } else {
            vc().setInputs(1, c.steer, 0);
        }
        for (int i = 0; i < 60; ++i) {
            steps(1);
            peakSlip = std::max(peakSlip, vc().feel().lateralSlip);
            peakSkid = std::max(peakSkid, mostSkid());
        }
        const VehicleFeel f = vc().feel();
        EXPECT_EQ(f.wheelsOnGround, 4) << c.name;
        EXPECT_EQ(f.handbrake, c.handbrake) << c.name;
        EXPECT_EQ(f.throttle, 1.0f) << c.name;
        if (c.slides)
            EXPECT_GT(peakSlip, 2.5f) << c.name;
        else
            EXPECT_LT(peakSlip, 1.5f) << c.name;
        if (c.marks == 1) {
            EXPECT_GT(peakSkid, 0.3f) << c.name << ": the tyres lay rubber";
        } else if (c.marks == 0) {
            EXPECT_EQ(peakSkid, 0.0f) << c.name;
        }
        EXPECT_EQ(f.impacts, 0) << c.name << ": driving on its wheels hits nothing";
    }
}

TEST_F(VehicleFeelTest, WheelsReportTheirContactAndTheGroundsFriction) {
    build(0.6f);
    const VehicleFeel f = vc().feel();
    ASSERT_EQ(f.wheelsOnGround, 4);
    EXPECT_NEAR(f.groundFriction, 0.6f, 1e-4f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(f.wheels[i].grounded);
        EXPECT_NEAR(f.wheels[i].contact.y, 0.0f, 0.05f) << "wheel " << i << " touches the ground";
        EXPECT_NEAR(std::abs(f.wheels[i].axle.x), 1.0f, 0.01f) << "wheel " << i << ": the axle lies across the car";
    }
    EXPECT_LT(f.wheels[0].contact.x, f.wheels[1].contact.x) << "front left, then front right";
    EXPECT_GT(f.wheels[0].contact.z, f.wheels[2].contact.z) << "front wheels ahead of the rear";
}

TEST_F(VehicleFeelTest, HittingAWallCountsOneHitWithItsStrengthAndPlace) {
    player = carBeforeAWall();
    vc().setInputs(1, 0, 0);
    int hitAt = -1;
    for (int i = 0; i < 250 && hitAt < 0; ++i) {
        steps(1);
        if (vc().feel().impacts > 0) hitAt = i;
    }
    ASSERT_GE(hitAt, 0) << "the car reached the wall";
    const VehicleFeel f = vc().feel();
    EXPECT_EQ(f.impacts, 1);
    EXPECT_GT(f.impactSpeed, 3.0f) << "a hit at speed is a hard one";
    EXPECT_NEAR(f.impactPoint.z, 29.5f, 0.6f) << "at the wall's face";
    // Pushing on against the wall is the same hit, not a new one each step,
    // and it does not make the hit stronger.
    steps(10);
    const float strength = vc().feel().impactSpeed;
    steps(50);
    EXPECT_EQ(vc().feel().impacts, 1);
    EXPECT_EQ(vc().feel().impactSpeed, strength);
    // Backing off and driving in again is a second hit.
    vc().setInputs(0, 0, 1);
    steps(120);
    vc().setInputs(1, 0, 0);
    steps(300);
    EXPECT_EQ(vc().feel().impacts, 2);
}

TEST_F(VehicleFeelTest, AWheelsVisibleSpinMatchesTheCarsSpeed) {
    build();
    vc().setInputs(0.6f, 0, 0);
    steps(150);
    vc().setInputs(0, 0, 0);                // coasting: no wheelspin, nearly steady speed
    SceneObject* wheel = player->child(2);  // rear left
    const float radius = field<float>(vc(), "wheelRadius");
    const Quaternion before = wheel->rotation();
    const float v0 = vc().forwardSpeed();
    frames(1, 0.02f);
    const float v = 0.5f * (v0 + vc().forwardSpeed());
    ASSERT_GT(v, 5.0f);
    // The world turn from one pose to the next: about the axle (+x, the car
    // faces +z), top of the tyre forwards, by the distance rolled over the radius.
    Quaternion d = wheel->rotation() * before.inverse();
    if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
    const float angle = 2.0f * std::acos(std::min(1.0f, d.w)) * mathf::radToDeg;
    EXPECT_NEAR(angle, v * 0.02f / radius * mathf::radToDeg, 1.0f) << "rolls without slipping";
    EXPECT_GT(d.x, 0.0f) << "the top of the tyre moves forwards";
    EXPECT_NEAR(d.y, 0.0f, 0.01f);
    EXPECT_NEAR(d.z, 0.0f, 0.01f);
}

// What the wheels stand on is the ground object's tag, so a level says where
// the grass is; the effects throw dust there and not on the road laid over it.
TEST_F(VehicleFeelTest, WheelsOnGrassOrDirtThrowDustAndOnTheRoadDoNot) {
    struct Case {
        const char* name;
        const char* groundTag;
        bool onRoad;  // a road collider (untagged) laid on the ground under the car's path
        GroundSurface surface;
        bool dust;
    };
    const Case cases[] = {
        {"grass", "Grass", false, GroundSurface::Grass, true},
        {"dirt", "Dirt", false, GroundSurface::Dirt, true},
        {"a road across the grass", "Grass", true, GroundSurface::Paved, false},
        {"untagged ground", "Untagged", false, GroundSurface::Paved, false},
    };
    for (const Case& c : cases) {
        restart();
        ground()->setTag(c.groundTag);
        if (c.onRoad) {
            auto* road = object("Road");
            auto* box = add<physics_impl::BoxCollider>(road);
            box->size = {10, 0.1f, 400};
            box->center = {0, 0.05f, 150};
        }
        player = car("Car", {0, 0.8f, 0});
        auto* dust = add<engine::ParticleEffect>(object("Dust", player));
        dust->playOnEnable = false;
        auto* fx = add<VehicleEffects>(player);
        fx->dust.push_back(dust);
        start();
        steps(50);
        EXPECT_FALSE(dust->isPlaying()) << c.name << ": standing still throws nothing";
        vc().setInputs(1, 0, 0);
        steps(100);
        const VehicleFeel f = vc().feel();
        ASSERT_EQ(f.wheelsOnGround, 4) << c.name;
        ASSERT_GT(vc().speed(), fx->dustSpeed) << c.name;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(f.wheels[i].surface, c.surface) << c.name << ", wheel " << i;
        EXPECT_EQ(dust->isPlaying(), c.dust) << c.name;
    }
}

}  // namespace
