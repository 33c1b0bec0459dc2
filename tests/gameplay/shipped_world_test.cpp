// The shipped gameplay screen as a place: every level closed in, on a ground
// as big as it is, and a car that still gets out (or falls through) put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/SaveData.h"
#include "gameplay/GameController.h"
#include "gameplay/TrafficData.h"
#include "gameplay/WorldBounds.h"
#include "physics/colliders.h"
#include "platform/physics_host.h"
#include "platform/prefs_store.h"
#include "platform/vehicle_controller.h"
#include "tools/headless_host.h"

namespace {

class ShippedWorldTest : public ::testing::Test {
protected:
    std::unique_ptr<tools::HeadlessHost> host;

    // The gameplay screen playing level `index` of `mode` (1 takedown, 2 chase, 3 free drive), started.
    void play(int mode, int index) {
        tools::HostOptions o;
        o.contentDirs = {THROTTLE_SOURCE_DIR "/content"};
        o.console = tools::HostOptions::Console::Quiet;
        host.reset();  // one host at a time: the process state is shared
        host = std::make_unique<tools::HeadlessHost>(o);
        host->prefs().setInt("Mode", mode);
        ASSERT_TRUE(host->launch());
        SaveData::instance->CurrentLevel = index;
        SaveData::instance->CurrentLevelParkour = index;
        host->load("Gameplay");
        for (int i = 0; i < 3; ++i) host->frame(1.0f / 60);
        // GO: the objective holds the level while it is up.
        if (SceneObject* objective = host->runtime().world().find("Canvas/Objective")) objective->setActive(false);
        host->frame(1.0f / 60);
    }
    engine::World& world() { return host->runtime().world(); }
    template <class T>
    std::vector<T*> all() {
        std::vector<Component*> found;
        world().allComponents(found, false);
        std::vector<T*> out;
        for (Component* c : found)
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    SceneObject& car() {
        return *GameController::instance->players[static_cast<std::size_t>(GameController::instance->k)];
    }
    // Runs `check` in every takedown (mode 1) and chase (mode 2) level, each freshly started.
    void inEveryLevel(const std::function<void(int mode)>& check) {
        struct Case {
            int mode, levels;
        };
        for (Case c : {Case{1, 10}, Case{2, 5}})
            for (int i = 0; i < c.levels; ++i) {
                SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(i + 1));
                play(c.mode, i);
                check(c.mode);
            }
    }
    WorldBounds& bounds() {
        auto b = all<WorldBounds>();
        EXPECT_EQ(b.size(), 1u);
        return *b.front();
    }
};

TEST_F(ShippedWorldTest, EveryLevelLiesInsideItsBoundsOnAGroundThatCoversThem) {
    inEveryLevel([&](int mode) {
        WorldBounds& b = bounds();
        EXPECT_TRUE(all<physics_impl::PlaneCollider>().empty()) << "an infinite floor under the void";
        // The ground: one static box whose top is at 0 and which reaches past the bounds on every side.
        bool covered = false;
        for (auto* box : all<physics_impl::BoxCollider>()) {
            Vector3 at = box->gameObject().position() + box->center;
            Vector3 half = box->size * 0.5f;
            if (std::abs(at.y + half.y) > 1e-3f) continue;
            covered =
                covered || (at.x - half.x < b.center.x - b.halfSize.x && at.x + half.x > b.center.x + b.halfSize.x &&
                            at.z - half.z < b.center.z - b.halfSize.y && at.z + half.z > b.center.z + b.halfSize.y);
        }
        EXPECT_TRUE(covered);
        Level_Data* level = GameController::instance->currentLevelData();
        ASSERT_NE(level, nullptr);
        EXPECT_FALSE(b.outside(level->SpawnPoint->position()));
        EXPECT_FALSE(b.outside(car().position())) << "placed at the spawn";
        SceneObject* route = level->LevelObject->find("Route");
        ASSERT_NE(route, nullptr);
        for (int p = 0; p < route->childCount(); ++p) EXPECT_FALSE(b.outside(route->child(p)->position())) << p;
        // Nothing solid stands on the road: every static box is clear of each leg by the road's
        // half-width and a metre (the road's own surfaces, the ground and the walls at the edges aside).
        std::vector<Vector3> legs;
        for (int p = 0; p < route->childCount(); ++p) legs.push_back(route->child(p)->position());
        if (mode == 1) legs.push_back(legs.front());  // a circuit closes
        for (auto* box : all<physics_impl::BoxCollider>()) {
            SceneObject& o = box->gameObject();
            const std::string holder = o.parent() ? o.parent()->name() : "";
            if (box->isTrigger || o.getComponent<RigidBody>() || holder == "Road" || holder == "Edges" ||
                box->size.x > 100)
                continue;
            // The nearest the leg comes to the box, sampled every metre along it in the box's frame.
            const Vector3 at = o.position() + o.rotation() * box->center;
            const Quaternion inv = o.rotation().inverse();
            for (std::size_t l = 0; l + 1 < legs.size(); ++l) {
                const Vector3 a = legs[l], d = legs[l + 1] - legs[l];
                const int n = static_cast<int>(std::hypot(d.x, d.z)) + 1;
                float nearest = 1e9f;
                for (int k = 0; k <= n; ++k) {
                    Vector3 local = inv * (a + d * (static_cast<float>(k) / static_cast<float>(n)) - at);
                    float dx = std::max(std::abs(local.x) - box->size.x / 2, 0.0f);
                    float dz = std::max(std::abs(local.z) - box->size.z / 2, 0.0f);
                    nearest = std::min(nearest, std::hypot(dx, dz));
                }
                EXPECT_GT(nearest, 7.0f) << o.name() << " by leg " << l;
            }
        }
    });
}

TEST_F(ShippedWorldTest, ACarOverTheWallOrThroughTheGroundIsBackAtTheSpawnFacingTheRoad) {
    struct Case {
        const char* what;
        int mode;
        Vector3 to;
    };
    const Case cases[] = {
        {"a takedown, past the west wall", 1, {-260, 1, 0}},
        {"a takedown, fallen under the ground", 1, {0, -30, 0}},
        {"a chase, past the north barrier", 2, {0, 1, 255}},
        {"a free drive, past the east fence", 3, {240, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(c.mode, 0);
        Level_Data* level = GameController::instance->currentLevelData();
        SceneObject* spawn = level ? level->SpawnPoint.get() : world().find("Environment/Bounds/FreeDriveSpawn");
        ASSERT_NE(spawn, nullptr);
        VehicleController* v = car().getComponent<VehicleController>();
        ASSERT_NE(v, nullptr);
        v->transport(c.to, Quaternion::identity());
        for (int i = 0; i < 10; ++i) host->frame(1.0f / 60);
        EXPECT_LT(Vector3::distance(car().position(), spawn->position()), 1.5f);
        Vector3 f = car().forward(), want = spawn->forward();
        EXPECT_GT(f.x * want.x + f.z * want.z, 0.95f) << "facing along the road";
        EXPECT_EQ(bounds().returns(), 1);
        EXPECT_TRUE(world().find("Canvas/BackOnTrack")->activeInHierarchy());
    }
}

// The levels say where the grass is (the ground's tag) and lay their roads on
// it as solid surfaces, so a car off the road throws dust and one on it does not.
TEST_F(ShippedWorldTest, TheGroundIsGrassAndTheRoadsArePaved) {
    inEveryLevel([&](int) {
        SceneObject* route = GameController::instance->currentLevelData()->LevelObject->find("Route");
        ASSERT_NE(route, nullptr);
        ASSERT_GE(route->childCount(), 2);
        VehicleController* v = car().getComponent<VehicleController>();
        ASSERT_NE(v, nullptr);
        const Vector3 a = route->child(0)->position(), b = route->child(1)->position();
        const Vector3 along = Vector3{b.x - a.x, 0, b.z - a.z}.normalized();
        const Vector3 across{along.z, 0, -along.x};
        struct Spot {
            const char* what;
            Vector3 at;
            bool loose;
        };
        // Halfway along the first leg, and 30 m to its side (clear of the 10 m road and its pavements).
        const Vector3 mid = (a + b) * 0.5f;
        for (Spot spot : {Spot{"on the road", {mid.x, 0.8f, mid.z}, false},
                          Spot{"beside it", Vector3{mid.x, 0.8f, mid.z} + across * 30.0f, true}}) {
            v->transport(spot.at, Quaternion::lookRotation(along));
            for (int f = 0; f < 30; ++f) host->frame(1.0f / 60);
            const VehicleFeel feel = v->feel();
            EXPECT_EQ(feel.wheelsOnGround, 4) << spot.what;
            for (const auto& w : feel.wheels) EXPECT_EQ(isLooseGround(w.surface), spot.loose) << spot.what;
        }
    });
}

}  // namespace

TEST_F(ShippedWorldTest, TheHighwayTrafficKeepsToItsLanesAndNeverRunsOutOfRoad) {
    play(3, 0);
    std::vector<std::pair<SceneObject*, float>> cars;  // each with the x of its lane
    for (auto* t : all<TrafficData>()) cars.emplace_back(&t->gameObject(), t->gameObject().position().x);
    ASSERT_EQ(cars.size(), 20u);
    for (int minute = 1; minute <= 3; ++minute) {
        for (int i = 0; i < 60 * 60; ++i) host->frame(1.0f / 60);
        for (auto& [car, lane] : cars) {
            SCOPED_TRACE(car->name() + " after " + std::to_string(minute) + " min");
            EXPECT_FLOAT_EQ(car->position().x, lane);
            EXPECT_GT(car->position().z, -251.0f);
            EXPECT_LT(car->position().z, 271.0f);
        }
    }
}
