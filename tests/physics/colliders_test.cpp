/*
 * Drops a ball or drives a car onto each kind of collider in a headless world, and feeds broken
 * mesh data to validation. A test first puts together its objects and components, then calls
 * start(), then advances physics with steps(), 0.02 s each. Where cases need a world of their own,
 * restart() comes first, so no body from one case is left for the next. The shape data test needs
 * no world: it validates and builds a bare MeshCollider.
 */
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <string>

#include "tests/physics/physics_fixture.h"

using physics_impl::MeshCollider;
using physics_impl::MeshKind;

namespace {

class CollidersTest : public PhysicsTest {};

TEST_F(CollidersTest, EachShapeHoldsABallAtItsSurface) {
    struct Case {
        const char* shape;
        float restY;  // the dropped ball's centre at rest
    };
    // The rest height is the top of the shape plus the ball's radius of 0.5: the box reaches 2 / 2
    // = 1, so the centre rests at 1.5, and the flat shapes at 0 give 0.5.
    for (Case c : {Case{"box", 1.5f}, Case{"sphere", 2.5f}, Case{"capsule", 2.5f}, Case{"plane", 0.5f},
                   Case{"triangles", 0.5f}, Case{"road", 0.5f}}) {
        restart();
        auto* o = object("Floor");
        std::string s = c.shape;
        if (s == "box") {
            add<physics_impl::BoxCollider>(o)->size = {4, 2, 4};  // top at 1
        } else if (s == "sphere") {
            add<physics_impl::SphereCollider>(o)->radius = 2;  // top at 2
        } else if (s == "capsule") {
            auto* cap = add<physics_impl::CapsuleCollider>(o);
            cap->radius = 1;
            // The height includes the rounded ends, so the top is 4 / 2 = 2. If it measured only
            // the straight part, the ball would rest at 3.5.
            cap->height = 4;  // upright: top at 2
        } else if (s == "plane") {
            add<physics_impl::PlaneCollider>(o);
        } else if (s == "triangles") {
            auto* m = add<MeshCollider>(o);
            m->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
            m->indices = {0, 1, 2, 0, 2, 3};
        } else {
            auto* m = add<MeshCollider>(o);
            m->kind = MeshKind::Road;
            m->points = {{0, 0, -10}, {0, 0, 10}};
        }
        // Off the centre of the flat ones, so the ball does not land on a mesh's seam.
        bool round = s == "sphere" || s == "capsule";
        // On a round top the ball has to land dead centre or it would roll off. On the flat shapes
        // x = 0.3, z = 0.7 keeps clear of the diagonal x = z that the two triangles share.
        auto* b = ball("Ball", round ? Vector3{0, 6, 0} : Vector3{0.3f, 6, 0.7f});
        start();
        steps(150);
        EXPECT_NEAR(b->position().y, c.restY, 0.05f) << c.shape;
    }
}

TEST_F(CollidersTest, ARampLiftsACarThatDrivesUpIt) {
    ground();
    auto* ramp = object("Ramp");
    ramp->setPosition({0, 0, 15});
    auto* m = add<MeshCollider>(ramp);
    m->kind = MeshKind::Ramp;
    m->width = 6;
    m->length = 12;
    m->height = 2;
    auto* c = car("Car", {0, 0.3f, 0});
    start();
    carOf(c).setInputs(1, 0, 0);
    float highest = 0;
    // The peak is sampled after every step because the car is back on the ground by the end, when
    // its height no longer shows the jump.
    for (int i = 0; i < 200; ++i) {
        steps(1);
        highest = std::max(highest, c->position().y);
    }
    EXPECT_GT(highest, 2.0f) << "up the ramp and off its top";
    EXPECT_GT(c->position().z, 40.0f);
    EXPECT_GT(c->up().y, 0.8f) << "and it lands on its wheels";
}

TEST_F(CollidersTest, DirtGivesLessGripThanAsphalt) {
    struct Case {
        float friction;
        float stopMetres = 0;  // from 12 m/s
    };
    Case cases[] = {{1.0f}, {0.7f}, {0.3f}};
    // Taken by reference, so that each stopping distance stays in the array for the comparisons
    // after the loop.
    for (Case& c : cases) {
        restart();
        ground(c.friction);
        auto* car = this->car("Car", {0, 0.3f, 0});
        start();
        carOf(car).setInputs(1, 0, 0);
        // The cap of 1000 steps (20 s) makes a car that never reaches 12 m/s fail the check below
        // instead of looping forever.
        for (int i = 0; i < 1000 && carOf(car).forwardSpeed() < 12.0f; ++i) steps(1);
        ASSERT_GE(carOf(car).forwardSpeed(), 12.0f) << "friction " << c.friction;
        float from = car->position().z;
        carOf(car).setInputs(0, 0, 1);
        // Measuring ends at 0.3 m/s because a brake held after the stop drives the car backwards,
        // which would shorten the distance.
        for (int i = 0; i < 400 && carOf(car).forwardSpeed() > 0.3f; ++i) steps(1);
        c.stopMetres = car->position().z - from;
    }
    EXPECT_LT(cases[0].stopMetres, cases[1].stopMetres) << "asphalt stops shorter than dirt";
    EXPECT_LT(cases[1].stopMetres, cases[2].stopMetres) << "dirt stops shorter than ice";
}

TEST_F(CollidersTest, BadShapeDataIsNamedAtLoad) {
    struct Case {
        const char* what;
        std::function<void(MeshCollider&)> set;
        const char* field;
    };
    const Case cases[] = {
        {"too few vertices",
         [](MeshCollider& m) {
             m.vertices = {{0, 0, 0}};
             // Three indices, all in range, so the vertex count is the only thing wrong.
             m.indices = {0, 0, 0};
         },
         "vertices"},
        {"an index past the end",
         [](MeshCollider& m) {
             m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             m.indices = {0, 1, 3};
         },
         "indices"},
        {"indices not in threes",
         [](MeshCollider& m) {
             m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             m.indices = {0, 1};
         },
         "indices"},
        {"a road of one point",
         [](MeshCollider& m) {
             m.kind = MeshKind::Road;
             m.points = {{0, 0, 0}};
         },
         "points"},
        {"a flat ramp",
         [](MeshCollider& m) {
             // The flat height is expected to be reported under "width", so the field named is not
             // always the one that holds the bad value.
             m.kind = MeshKind::Ramp;
             m.height = 0;
         },
         "width"},
    };
    for (const Case& c : cases) {
        MeshCollider m;
        c.set(m);
        DataProblems problems;
        classInfo<MeshCollider>().validate(m, problems);
        // Must stop the test here, since front() on an empty list is undefined.
        ASSERT_FALSE(problems.empty()) << c.what;
        EXPECT_EQ(problems.front().field, c.field) << c.what;
        // build() has to refuse bad data by itself, whether or not validate() ran before it.
        EXPECT_EQ(m.build({1, 1, 1}, false).shape, nullptr) << c.what << ": nothing is built from it either";
    }
    // Two points are enough for a road; this catches a validator that rejects everything.
    DataProblems ok;
    MeshCollider good;
    good.kind = MeshKind::Road;
    good.points = {{0, 0, 0}, {0, 0, 10}};
    classInfo<MeshCollider>().validate(good, ok);
    EXPECT_TRUE(ok.empty());
}

}  // namespace
