// Off the road a car is slower: grass, dirt and sand (the ground object's
// tag) keep less grip and drag the car, however hard the player holds the gas.
#include <string>

#include "tests/physics/physics_fixture.h"

namespace {

class GroundGripTest : public PhysicsTest {
protected:
    engine::Object* player = nullptr;
    void build(const std::string& tag) {
        restart();
        engine::Object* g = ground();
        if (!tag.empty()) g->setTag(tag);
        player = car("Car", {0, 0.7f, 0});
        field<float>(carOf(player), "maxSpeed") = 33.3f;  // the first car's 120 km/h
        field<float>(carOf(player), "acceleration") = 6.0f;
        bodyOf(player).setDrag(0.05f);
        start();
        steps(50);
    }
    // The speed after `seconds` of full throttle, straight on.
    float speedAfter(float seconds) {
        carOf(player).setInputs(1, 0, 0);
        steps(static_cast<int>(seconds / 0.02f));
        return carOf(player).speed();
    }
};

TEST_F(GroundGripTest, TheSameThrottleIsSlowerOnGrassDirtAndSandThanOnTheRoad) {
    build("");
    const float road = speedAfter(6);
    struct Case {
        const char* tag;
        float atMost;  // share of the road's speed after the same 6 s
    };
    for (Case c : {Case{"Grass", 0.8f}, Case{"Dirt", 0.85f}, Case{"Sand", 0.65f}}) {
        SCOPED_TRACE(c.tag);
        build(c.tag);
        const float loose = speedAfter(6);
        EXPECT_LT(loose, road * c.atMost) << "road " << road << " m/s, " << c.tag << " " << loose;
        EXPECT_GT(loose, road * 0.5f) << "slowed, not stuck";
    }
    build("Grass");
    const float grass = speedAfter(6);
    build("Dirt");
    EXPECT_GT(speedAfter(6), grass) << "dirt is the firmer of the two";
}

TEST_F(GroundGripTest, AHardTurnOnGrassSkidsWhereTheRoadHoldsIt) {
    float skid[2] = {};
    const char* tags[2] = {"", "Grass"};
    for (int i = 0; i < 2; ++i) {
        build(tags[i]);
        carOf(player).setInputs(1, 0, 0);
        while (carOf(player).speed() < 15.0f) steps(1);
        carOf(player).setInputs(1, 1, 0);
        for (int s = 0; s < 50; ++s) {
            steps(1);
            for (const auto& w : carOf(player).feel().wheels) skid[i] = std::max(skid[i], w.skid);
        }
    }
    EXPECT_GT(skid[1], skid[0] + 0.05f) << "road " << skid[0] << ", grass " << skid[1];
}

}  // namespace
