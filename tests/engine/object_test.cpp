// An object keeps its world pose between reads; every write that moves it
// or a parent must show in the very next read, down to the grandchildren.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace {

class ObjectPoseTest : public RuntimeTest {};

void expectNear(Vector3 got, Vector3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_F(ObjectPoseTest, EveryWriteToAnAncestorReachesTheGrandchildAtOnce) {
    auto* root = object("Root");
    auto* child = object("Child", root);
    auto* grandchild = object("Grandchild", child);
    auto* elsewhere = object("Elsewhere");
    elsewhere->setPosition({0, 10, 0});
    child->setLocalPosition({0, 0, 1});
    grandchild->setLocalPosition({0, 1, 0});
    start();
    const Quaternion quarter = Quaternion::euler(0, 90, 0);
    struct Case {
        const char* write;
        std::function<void()> apply;
        // Where the grandchild must then be, worked out from the parts.
        std::function<Vector3()> expected;
    };
    const std::vector<Case> cases = {
        {"root position",
         [&] {
             root->setPosition({5, 0, 0});
         },
         [] {
             return Vector3{5, 1, 1};
         }},
        {"root rotation", [&] { root->setRotation(quarter); },
         [&] {
             return Vector3{5, 0, 0} + quarter * Vector3{0, 1, 1};
         }},
        {"root scale",
         [&] {
             root->setLocalScale({2, 2, 2});
         },
         [&] {
             return Vector3{5, 0, 0} + quarter * Vector3{0, 0, 2} + quarter * Vector3{0, 1, 0};
         }},
        {"root local position",
         [&] {
             root->setLocalPosition({-3, 0, 0});
         },
         [&] {
             return Vector3{-3, 0, 0} + quarter * Vector3{0, 0, 2} + quarter * Vector3{0, 1, 0};
         }},
        {"root pose from physics",
         [&] {
             root->setPoseFromPhysics({0, 0, 6}, Quaternion::identity());
         },
         [] {
             return Vector3{0, 1, 8};
         }},
        {"root pose from physics again",
         [&] {
             root->setPoseFromPhysics({0, 0, 7}, Quaternion::identity());
         },
         [] {
             return Vector3{0, 1, 9};
         }},
        {"child local rotation", [&] { child->setLocalRotation(Quaternion::euler(90, 0, 0)); },
         [&] {
             return Vector3{0, 0, 9} + Quaternion::euler(90, 0, 0) * Vector3{0, 1, 0};
         }},
        {"child re-parented, world pose kept", [&] { child->setParent(elsewhere); },
         [&] {
             return Vector3{0, 0, 9} + Quaternion::euler(90, 0, 0) * Vector3{0, 1, 0};
         }},
        {"new parent moved",
         [&] {
             elsewhere->setPosition({0, 20, 0});
         },
         [&] {
             return Vector3{0, 10, 9} + Quaternion::euler(90, 0, 0) * Vector3{0, 1, 0};
         }},
        {"new parent posed at once",
         [&] {
             elsewhere->setPositionAndRotation({0, 10, 0}, quarter);
         },
         [&] {
             return Vector3{0, 10, 0} + quarter * (Vector3{0, -10, 9} + Quaternion::euler(90, 0, 0) * Vector3{0, 1, 0});
         }},
    };
    for (const Case& c : cases) {
        (void)grandchild->position();  // read, so the pose is kept
        (void)grandchild->rotation();
        c.apply();
        expectNear(grandchild->position(), c.expected(), c.write);
    }
    Quaternion r = grandchild->rotation(), want = quarter * Quaternion::euler(90, 0, 0);
    EXPECT_NEAR(std::abs(r.x * want.x + r.y * want.y + r.z * want.z + r.w * want.w), 1.0f, 1e-4f)
        << "the rotation follows the writes too";

    // Physics moves mark the whole tree below as changed, however often they come.
    for (int i = 0; i < 3; ++i) {
        grandchild->setHasChanged(false);
        child->setHasChanged(i != 1);
        elsewhere->setPoseFromPhysics({0, 30.0f + static_cast<float>(i), 0}, Quaternion::identity());
        EXPECT_TRUE(grandchild->hasChanged()) << i;
        EXPECT_TRUE(child->hasChanged()) << i;
    }
    expectNear(grandchild->position(), Vector3{0, 22, 9} + Quaternion::euler(90, 0, 0) * Vector3{0, 1, 0},
               "after repeated physics moves");
}

// The physics world re-places a body whenever code moved it or anything above
// it, and only then: whatever was read or left unread in between.
// Physics watches the grandchild alone: it must be on the world's move list
// after every code move of it or a parent, once, and after no physics write
// or stranger's move.
TEST_F(ObjectPoseTest, CodeMovesReachEverythingBelowAndPhysicsMovesNone) {
    auto* root = object("Root");
    auto* child = object("Child", root);
    auto* grandchild = object("Grandchild", child);
    auto* other = object("Other");
    auto* stranger = object("Stranger");
    other->setPosition({0, 0, 50});  // an early move: the lowest number of all
    grandchild->setLocalPosition({0, 1, 0});
    grandchild->watchCodeMoves();
    start();
    struct Case {
        const char* write;
        std::function<void()> apply;
        bool byCode;
        bool readFirst;  // read the grandchild's pose before the write
    };
    const std::vector<Case> cases = {
        {"root moved, nothing read since the last move",
         [&] {
             root->setPosition({1, 0, 0});
         },
         true, false},
        {"root moved again, still unread",
         [&] {
             root->setPosition({2, 0, 0});
         },
         true, false},
        {"child turned after a read", [&] { child->setRotation(Quaternion::euler(0, 90, 0)); }, true, true},
        {"root from physics",
         [&] {
             root->setPoseFromPhysics({3, 0, 0}, Quaternion::identity());
         },
         false, true},
        {"root from physics, unread",
         [&] {
             root->setPoseFromPhysics({4, 0, 0}, Quaternion::identity());
         },
         false, false},
        {"root scaled",
         [&] {
             root->setLocalScale({2, 2, 2});
         },
         true, false},
        {"an unrelated object moved",
         [&] {
             stranger->setPosition({9, 9, 9});
         },
         false, false},
        {"child posed at once",
         [&] {
             child->setPositionAndRotation({0, 5, 0}, Quaternion::identity());
         },
         true, true},
        {"child moved under a parent moved long ago", [&] { child->setParent(other); }, true, false},
        {"the new parent moved",
         [&] {
             other->setLocalPosition({0, 0, 60});
         },
         true, true},
    };
    std::vector<SceneObject*> moved;
    world().takeMoves(moved);
    for (const Case& c : cases) {
        if (c.readFirst) (void)grandchild->position();
        c.apply();
        c.apply();  // twice: the list still names it once
        world().takeMoves(moved);
        EXPECT_EQ(moved, c.byCode ? std::vector<SceneObject*>{grandchild} : std::vector<SceneObject*>{}) << c.write;
        EXPECT_FALSE(grandchild->onMoveList()) << c.write << ": taking the list empties it";
    }
    expectNear(grandchild->position(), Vector3{0, 6, 10},
               "where the last writes put it (the world pose kept across the new parent)");
}

TEST_F(ObjectPoseTest, PositionAndRotationAtOnceIsBothWritesCountedAsOneMove) {
    auto* parent = object("Parent");
    parent->setPosition({3, -2, 7});
    parent->setRotation(Quaternion::euler(10, 35, -20));
    parent->setLocalScale({2, 0.5f, 3});
    auto* apart = object("Apart", parent);
    auto* once = object("Once", parent);
    auto* below = object("Below", once);
    start();
    const Vector3 at{1.25f, 4.5f, -6};
    const Quaternion facing = Quaternion::euler(-15, 80, 5);
    apart->setPosition(at);
    apart->setRotation(facing);
    once->watchCodeMoves();
    below->watchCodeMoves();
    std::vector<SceneObject*> moved;
    world().takeMoves(moved);
    once->setPositionAndRotation(at, facing);
    // The same local pose to the bit: content that switches between the two writes places alike.
    EXPECT_EQ(once->localPosition(), apart->localPosition());
    EXPECT_EQ(once->localRotation(), apart->localRotation());
    world().takeMoves(moved);
    EXPECT_EQ(moved, (std::vector<SceneObject*>{once, below})) << "one move, reaching what hangs below";
    expectNear(once->position(), at, "world position");
}

// The move list holds raw objects until physics takes it: one destroyed in
// between must be gone from it, whoever moved it last.
TEST_F(ObjectPoseTest, ADestroyedObjectLeavesTheMoveList) {
    auto* car = object("Car");
    auto* zone = object("Zone", car);
    auto* kept = object("Kept");
    for (engine::Object* o : {car, zone, kept}) o->watchCodeMoves();
    start();
    std::vector<SceneObject*> moved;
    world().takeMoves(moved);
    car->setPosition({1, 2, 3});  // lists the car and the zone on it
    kept->setPosition({4, 5, 6});
    car->destroy();
    world().endOfFrame();
    world().takeMoves(moved);
    EXPECT_EQ(moved, std::vector<SceneObject*>{kept});
}

}  // namespace
