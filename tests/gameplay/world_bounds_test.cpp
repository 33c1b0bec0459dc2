// The edge of a level: lost vehicles come back at the checkpoint or spawn.
#include "gameplay/WorldBounds.h"
#include "tests/gameplay/gameplay_screen.h"

namespace {

class WorldBoundsTest : public GameplayTest {
protected:
    // Bounds 100 x 60 around (0, 0), floor 10 m under the ground, on the level being played (or a root).
    WorldBounds& bounds(const std::string& level) {
        auto* o = world().createObject("Bounds", level.empty() ? nullptr : find("Levels/" + level));
        auto* b = o->addComponent<WorldBounds>();
        b->center = {0, 0, 0};
        b->halfSize = {50, 30};
        b->floor = -10;
        return *b;
    }
};

TEST_F(WorldBoundsTest, ALostPlayerComesBackAtTheSpawnOrTheLastCheckpoint) {
    struct Case {
        const char* what;
        int mode;
        Vector3 to;  // where the car is moved
        bool comesBack;
        Vector3 expected;  // where it then is
    };
    // Level0's spawn is (10, 0, 5) facing +x; Chase0's respawner stands at (33, 1, 7).
    const Case cases[] = {
        {"inside the area it stays", 1, {40, 2, -25}, false, {40, 2, -25}},
        {"past the +x edge", 1, {51, 0.5f, 0}, true, {10, 0, 5}},
        {"past the -z edge", 1, {0, 0.5f, -31}, true, {10, 0, 5}},
        {"below the floor inside the area", 1, {5, -10.5f, 5}, true, {10, 0, 5}},
        {"a chase level: at the respawner's point", 2, {-80, 0.5f, 0}, true, {33, 1, 7}},
        {"a chase level, fallen through the ground", 2, {0, -20, 0}, true, {33, 1, 7}},
        {"a free drive: at the bounds' own spawn", 3, {0, 0.5f, 45}, true, {-4, 0.6f, -8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        setup.mode = c.mode;
        launch();
        // The chase level's respawner is found, not named.
        WorldBounds& b = bounds(c.mode == 1 ? "Level0" : c.mode == 2 ? "Chase0" : "");
        auto* freeSpawn = world().createObject("FreeSpawn");
        freeSpawn->setPosition({-4, 0.6f, -8});
        freeSpawn->setRotation(Quaternion::euler(0, -30, 0));
        b.spawn = Ref<SceneObject>(freeSpawn);
        if (c.mode == 3) vehicleObject().setActive(true);  // a free drive drives the first car as it is
        frames(1);
        vehicleObject().setPosition(c.to);
        frames(1);
        Vector3 p = vehicleObject().position();
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
        EXPECT_FLOAT_EQ(p.z, c.expected.z);
        EXPECT_EQ(b.returns(), c.comesBack ? 1 : 0);
        if (c.comesBack) {
            // Stopped and facing along the road as the pose says.
            EXPECT_EQ(vehicle().transports, 1);
            Vector3 f = vehicleObject().forward();
            const char* pose = c.mode == 1   ? "Levels/Level0/Spawn"
                               : c.mode == 2 ? "Levels/Chase0/Respawn/Point"
                                             : "FreeSpawn";
            Vector3 want = find(pose)->forward();
            EXPECT_NEAR(f.x, want.x, 1e-4);
            EXPECT_NEAR(f.z, want.z, 1e-4);
        }
        // Back inside, it is left alone.
        frames(5);
        EXPECT_EQ(b.returns(), c.comesBack ? 1 : 0);
    }
}

TEST_F(WorldBoundsTest, AnotherWatchedVehicleGoesBackToWhereItStarted) {
    launch();
    auto* enemy = world().createObject("Enemy", find("Levels/Level0"));
    enemy->setPosition({-20, 0.6f, 12});
    enemy->setRotation(Quaternion::euler(0, 30, 0));
    auto* drive = enemy->addComponent<FakeVehicle>();
    WorldBounds& b = bounds("Level0");
    b.others = {Ref<SceneObject>(enemy)};
    frames(1);
    enemy->setPosition({-70, 3, 12});
    frames(1);
    EXPECT_EQ(drive->transports, 1);
    EXPECT_FLOAT_EQ(enemy->position().x, -20);
    EXPECT_FLOAT_EQ(enemy->position().z, 12);
    // The player was never out.
    EXPECT_EQ(vehicle().transports, 0);
}

TEST_F(WorldBoundsTest, TheMessageShowsForItsSecondsAfterAReturn) {
    launch();
    auto* note = world().createObject("BackOnTrack", find("Canvas"));
    note->setActive(false);
    WorldBounds& b = bounds("Level0");
    b.message = Ref<SceneObject>(note);
    b.messageSeconds = 1.5f;
    frames(1);
    vehicleObject().setPosition({0, -50, 0});
    frames(1);
    EXPECT_TRUE(note->activeSelf());
    seconds(1.2f);
    EXPECT_TRUE(note->activeSelf());
    seconds(0.5f);
    EXPECT_FALSE(note->activeSelf());
}

TEST_F(WorldBoundsTest, AnAreaWithoutSizeIsADataProblem) {
    WorldBounds b;
    b.halfSize = {0, 30};
    DataProblems problems;
    b.check(problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "halfSize");
}

}  // namespace
