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
        {"root position", [&] { root->setPosition({5, 0, 0}); }, [] { return Vector3{5, 1, 1}; }},
        {"root rotation", [&] { root->setRotation(quarter); },
         [&] { return Vector3{5, 0, 0} + quarter * Vector3{0, 1, 1}; }},
        {"root scale", [&] { root->setLocalScale({2, 2, 2}); },
         [&] { return Vector3{5, 0, 0} + quarter * Vector3{0, 0, 2} + quarter * Vector3{0, 1, 0}; }},
        {"root local position", [&] { root->setLocalPosition({-3, 0, 0}); },
         [&] { return Vector3{-3, 0, 0} + quarter * Vector3{0, 0, 2} + quarter * Vector3{0, 1, 0}; }},
        {"root pose from physics", [&] { root->setPoseFromPhysics({0, 0, 6}, Quaternion::identity()); },
         [] { return Vector3{0, 1, 8}; }},
        {"root pose from physics again", [&] { root->setPoseFromPhysics({0, 0, 7}, Quaternion::identity()); },
         [] { return Vector3{0, 1, 9}; }},
        {"child local rotation", [&] { child->setLocalRotation(Quaternion::euler(90, 0, 0)); },
         [&] { return Vector3{0, 0, 9} + Quaternion::euler(90, 0, 0) * Vector3{0, 1, 0}; }},
        {"child re-parented, world pose kept", [&] { child->setParent(elsewhere); },
         [&] { return Vector3{0, 0, 9} + Quaternion::euler(90, 0, 0) * Vector3{0, 1, 0}; }},
        {"new parent moved", [&] { elsewhere->setPosition({0, 20, 0}); },
         [&] { return Vector3{0, 10, 9} + Quaternion::euler(90, 0, 0) * Vector3{0, 1, 0}; }},
    };
    for (const Case& c : cases) {
        (void)grandchild->position();  // read, so the pose is kept
        (void)grandchild->rotation();
        c.apply();
        expectNear(grandchild->position(), c.expected(), c.write);
    }
    Quaternion r = grandchild->rotation(), want = Quaternion::euler(90, 0, 0);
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

}  // namespace
