/*
 * Plays the benchmark's scene twice and compares where the cars end up. once() makes a fresh app,
 * builds and activates the scene, drives the player from the beforeFrame hook and returns a pose
 * hash with a few readable values. Equal input must give equal results, and changed steering must
 * change the hash.
 */
#include "bench/physics_scene.h"
#include "tests/physics/physics_fixture.h"

namespace {

class DeterminismTest : public PhysicsTest {
protected:
    struct Run {
        std::uint64_t hash = 0;
        Vector3 player, firstEnemy;
        int laps = 0;
    };
    // 30 s of the benchmark's scene from a fresh app, at a frame rate that
    // does not divide the physics step.
    Run once() {
        restart();
        // restart() keeps the prefs store, and burning fuel writes to it, so the level is reset
        // before the cars start; otherwise the second run would begin with what the first left
        // over.
        prefs.setFloat("FuelRes", 100);
        auto s = physics_scene::build(world());
        world().activateBuilt(s.roots);
        rt->beforeFrame = [&] { physics_scene::drivePlayer(rt->input(), rt->clock().time()); };
        rt->run(30.0f, 73.0f);
        Run r;
        r.hash = physics_scene::poseHash(s);
        r.player = s.player->position();
        r.firstEnemy = s.ai[0]->position();
        r.laps = s.ai[0]->getComponent<physics_impl::AIDriver>()->laps();
        rt->beforeFrame = nullptr;
        return r;
    }
};

TEST_F(DeterminismTest, TwoIdenticalRunsGiveIdenticalPositions) {
    Run a = once();
    Run b = once();
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.player, b.player);
    EXPECT_EQ(a.firstEnemy, b.firstEnemy);
    EXPECT_GT(Vector3::distance(a.player, {-40, 0.3f, 0}), 50.0f) << "the player really drove";
    EXPECT_GE(a.laps, 0);
}

TEST_F(DeterminismTest, ADifferentInputGivesADifferentTrajectory) {
    // Guards the test above against a hash that ignores the motion.
    Run a = once();
    restart();
    prefs.setFloat("FuelRes", 100);
    auto s = physics_scene::build(world());
    world().activateBuilt(s.roots);
    rt->beforeFrame = [&] {
        physics_scene::drivePlayer(rt->input(), rt->clock().time());
        // Set after drivePlayer, so this steering stands whatever that call did to the axis.
        rt->input().setAxis("Horizontal", 0.61f);
    };
    rt->run(30.0f, 73.0f);
    rt->beforeFrame = nullptr;
    EXPECT_NE(physics_scene::poseHash(s), a.hash);
}

}  // namespace
