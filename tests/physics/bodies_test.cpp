/*
 * Checks how physics bodies and scene objects keep each other up to date, how drag slows a body,
 * and when trigger volumes report entering, staying and leaving. Tests create objects first, call
 * start(), then advance in steps of 0.02 s; those that add objects later call start() again. The
 * trigger tests put a recording component on a volume or a body and compare its counters and log
 * after a known number of steps. Many expected heights and counts follow directly from collider
 * sizes and speeds.
 */
#include <string>
#include <vector>

#include "tests/physics/physics_fixture.h"

using physics_impl::Body;

namespace {

// Counts the trigger callbacks its object receives, with the other object's tag.
class TriggerProbe : public Component {
public:
    int enters = 0, stays = 0, exits = 0;
    std::vector<std::string> log;
    void onTriggerEnter(SceneObject& o) override {
        ++enters;
        log.push_back("enter " + o.tag());
    }
    void onTriggerStay(SceneObject& o) override {
        ++stays;
        // Repeated stays collapse into one entry, so a log can be compared without knowing how
        // many steps were spent inside. Just the last entry is looked at: stays that alternate
        // between two tags are logged each time.
        if (log.empty() || log.back() != "stay " + o.tag()) log.push_back("stay " + o.tag());
    }
    void onTriggerExit(SceneObject& o) override {
        ++exits;
        log.push_back("exit " + o.tag());
    }
};
THROTTLE_COMPONENT(TriggerProbe)
// The probe's calls come from its base class.
class InheritedProbe : public TriggerProbe {};
THROTTLE_COMPONENT(InheritedProbe)

class BodiesTest : public PhysicsTest {};

TEST_F(BodiesTest, ADynamicBodyFallsAndRestsOnStaticGroundAndItsObjectFollows) {
    ground();
    auto* b = ball("Ball", {0, 5, 0});
    start();
    // Half a second of free fall is a drop of roughly 1.3 m at nearly 5 m/s, which the two loose
    // limits allow for.
    steps(25);
    EXPECT_LT(b->position().y, 4.0f);
    EXPECT_LT(bodyOf(b).velocity().y, -3.0f);
    steps(200);
    // The ball's radius is 0.5 and the ground's top is at 0, so its centre comes to rest at 0.5.
    EXPECT_NEAR(b->position().y, 0.5f, 0.02f);
    EXPECT_LT(bodyOf(b).velocity().length(), 0.05f);
}

TEST_F(BodiesTest, DragBringsAMovingBodyToRestTheWayAGameEngineDoes) {
    struct Case {
        float drag;
        float speedAfterOneSecond;  // from 20 m/s, no gravity: 20 / (1 + drag * 0.02)^50
        float tolerance;
    };
    // The tolerances are tight enough to pin down the formula. For drag 1 it gives 20 / 1.02^50 =
    // 7.43, while exponential decay would give 20 / e = 7.36 and fail.
    for (Case c : {Case{0, 20, 1e-4f}, Case{1, 7.43f, 0.01f}, Case{10, 2.2e-3f, 1e-4f}}) {
        restart();
        // With neither gravity nor ground, drag is all that can change the speed.
        auto* b = ball("Enemy", {0, 10, 0}, 0.5f, false);
        start();
        bodyOf(b).setVelocity({0, 0, 20});
        bodyOf(b).setDrag(c.drag);
        steps(50);
        EXPECT_NEAR(bodyOf(b).velocity().length(), c.speedAfterOneSecond, c.tolerance) << "drag " << c.drag;
    }
}

TEST_F(BodiesTest, DragTenBringsADrivenEnemyCarToRest) {
    ground();
    auto* enemy = car("Enemy", {0, 0.3f, 0});
    start();
    carOf(enemy).setInputs(1, 0, 0);
    steps(150);
    ASSERT_GT(carOf(enemy).speed(), 15.0f);
    carOf(enemy).setInputs(0, 0, 0);
    bodyOf(enemy).setDrag(10);
    steps(50);
    EXPECT_LT(carOf(enemy).speed(), 0.05f);
    // A speed just under 0.05 m/s could still creep 10 cm in the next 2 s; the limit of 1 cm rules
    // that out.
    Vector3 at = enemy->position();
    steps(100);
    EXPECT_LT(Vector3::distance(enemy->position(), at), 0.01f) << "and it stays at rest";
}

TEST_F(BodiesTest, ObjectsMovedByCodeMoveTheirBodies) {
    ground();
    auto* shelf = object("Shelf");
    shelf->setPosition({0, 2, 0});
    // A collider without a Body makes a static prop. Its top is at 2 + 0.1, so a ball of radius
    // 0.5 resting on it has its centre at 2.6.
    add<physics_impl::BoxCollider>(shelf)->size = {2, 0.2f, 2};
    auto* pusher = object("Pusher");
    pusher->setPosition({-3, 0.5f, 10});
    add<physics_impl::BoxCollider>(pusher);
    field<bool>(*add<Body>(pusher), "isKinematic") = true;
    auto* crate = object("Crate");
    crate->setPosition({0, 0.5f, 10});
    add<physics_impl::BoxCollider>(crate);
    add<Body>(crate)->setMass(10);
    start();

    // A static prop moved by code: a ball dropped where it now is lands on it.
    shelf->setPosition({20, 2, 0});
    auto* b = ball("Ball", {20, 4, 0});
    start();
    // A kinematic body follows its object and shoves what is in its way.
    for (int i = 0; i < 100; ++i) {
        // 100 steps of 0.05 m take the pusher from x = -3 to 2, past the crate's starting place.
        // The same 2 s let the ball drop onto the shelf.
        pusher->setPosition(pusher->position() + Vector3{0.05f, 0, 0});
        steps(1);
    }
    EXPECT_NEAR(b->position().y, 2.6f, 0.05f) << "the ball rests on the moved shelf";
    EXPECT_GT(crate->position().x, 1.0f) << "the kinematic pusher shoved the crate";

    // A dynamic body teleported by code goes on from its new pose.
    crate->setPosition({50, 3, 50});
    // One step of gravity lowers the crate by only about 4 mm, yet that is enough to show that it
    // is still simulated after the jump.
    steps(1);
    EXPECT_NEAR(crate->position().x, 50, 0.1f);
    EXPECT_LT(crate->position().y, 3.0f) << "and falls from there";

    // Handed to a holder with no physics of its own, the shelf goes where the holder goes.
    auto* holder = object("Holder");
    start();
    steps(1);
    // The shelf keeps its place at (20, 2, 0) here. When the holder then moves by -30 in z, the
    // shelf's own local position does not change, so physics has to notice the parent's movement.
    shelf->setParent(holder, true);
    steps(1);
    holder->setPosition({0, 0, -30});
    auto* dropped = ball("Dropped", {20, 4, -30});
    start();
    steps(100);
    EXPECT_NEAR(dropped->position().y, 2.6f, 0.05f) << "the ball rests on the shelf where its new holder took it";
}

TEST_F(BodiesTest, DisablingAColliderTakesItOutOfTheWorld) {
    auto* g = ground();
    auto* b = ball("Ball", {0, 1, 0});
    start();
    steps(50);
    EXPECT_NEAR(b->position().y, 0.5f, 0.02f);
    // The ball is already at rest on the ground, so this also checks that a resting body starts to
    // fall once its support is gone.
    g->getComponent<physics_impl::BoxCollider>()->setEnabled(false);
    steps(50);
    EXPECT_LT(b->position().y, -1.0f);
    // Just the ball is counted: the disabled ground is out of the physics world, not merely
    // ignored in contacts.
    EXPECT_EQ(physics->bodyCount(), 1u);
    b->destroy();
    steps(1);
    EXPECT_EQ(physics->bodyCount(), 0u);
}

// ------------------------------------------------------------------ triggers

class TriggerTest : public PhysicsTest {
protected:
    // The gate has no Body, so it is a still volume. It reaches 2 m to each side, 2 m up and down,
    // and 1 m along z from `at`.
    TriggerProbe* gate(Vector3 at) {
        auto* g = object("Gate");
        g->setPosition(at);
        auto* box = add<physics_impl::BoxCollider>(g);
        box->isTrigger = true;
        box->size = {4, 4, 2};
        return add<TriggerProbe>(g);
    }
};

TEST_F(TriggerTest, ReportsEnterOncePerEntryStayEveryStepInsideAndExitOnLeaving) {
    auto* probe = gate({0, 0, 10});
    auto* b = ball("Runner", {0, 0, 0}, 0.5f, false);
    b->setTag("Player");
    auto* other = b->getComponent<Body>();
    start();
    other->setVelocity({0, 0, 10});  // 0.2 m a step: inside for z in 8.5 .. 11.5, 15 steps
    steps(100);
    EXPECT_EQ(probe->enters, 1);
    EXPECT_EQ(probe->exits, 1);
    // The stretch of 3 m at 0.2 m a step gives 15 steps; the margin of one covers a step that
    // lands right on the edge.
    EXPECT_NEAR(probe->stays, 15, 1);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"enter Player", "stay Player", "exit Player"}));

    // After 100 steps the ball is near z = 20, so the same time in reverse carries it through the
    // whole gate again.
    other->setVelocity({0, 0, -10});
    steps(100);
    EXPECT_EQ(probe->enters, 2) << "coming back is a second entry";
    EXPECT_EQ(probe->exits, 2);
}

TEST_F(TriggerTest, TheBodiesOwnComponentsHearToo_AndStillThingsNeverTriggerEachOther) {
    auto* probe = gate({0, 0, 0});
    auto* prop = object("Prop");
    prop->setTag("TrafficLight");
    add<physics_impl::BoxCollider>(prop);  // static, inside the gate
    auto* b = ball("Car", {0, 0, 0}, 0.5f, false);
    auto* carProbe = add<TriggerProbe>(b);
    start();
    steps(3);
    EXPECT_EQ(probe->enters, 1) << "the still prop inside the still gate is ignored, the body counts";
    // Three stays in three steps mean that the step of entry reports a stay as well. Had the prop
    // counted too, there would be two enters and six stays.
    EXPECT_EQ(probe->stays, 3);
    EXPECT_EQ(carProbe->enters, 1) << "contacts go to the components of both objects";
}

TEST_F(TriggerTest, AComponentAddedWhileInsideHearsTheNextSteps) {
    auto* probe = gate({0, 0, 0});
    auto* b = ball("Car", {0, 0, 0}, 0.5f, false);
    start();
    steps(3);
    ASSERT_EQ(probe->stays, 3);
    // Until now nothing on the car took trigger calls.
    auto* late = dynamic_cast<TriggerProbe*>(b->addComponent("TriggerProbe"));
    ASSERT_NE(late, nullptr);
    steps(2);
    EXPECT_EQ(late->stays, 2) << "the car's new component hears the contact it is in";
    EXPECT_EQ(probe->stays, 5);
}

TEST_F(TriggerTest, AVolumeRidingOnACarSeesObstaclesButNotTheCarItself) {
    ground();
    auto* c = car("Car", {0, 0.3f, 0});
    auto* sensor = object("Sensor", c);
    auto* box = add<physics_impl::BoxCollider>(sensor);
    box->isTrigger = true;
    box->size = {2.2f, 1.0f, 4.6f};
    box->center = {0, 0.9f, 0};  // clear of the road
    auto* probe = add<TriggerProbe>(sensor);
    auto* light = object("Light");
    light->setTag("TrafficLight");
    light->setPosition({0, 1, 30});
    add<physics_impl::BoxCollider>(light)->size = {0.4f, 2, 0.4f};
    start();
    carOf(c).setInputs(1, 0, 0);
    steps(200);
    ASSERT_FALSE(probe->log.empty());
    // The car or the road would overlap the sensor from the first step and so head the log. The
    // light is met only after the car has driven more than 25 m.
    EXPECT_EQ(probe->log.front(), "enter TrafficLight");
}

TEST_F(TriggerTest, AStillVolumeSeesAKinematicBodyMovedByCodeAndMovesByCodeItself) {
    auto* g = object("Gate");
    g->setPosition({0, 0, 10});
    auto* box = add<physics_impl::BoxCollider>(g);
    box->isTrigger = true;
    box->size = {4, 4, 2};
    // InheritedProbe overrides nothing itself, so the log fills only if the callbacks of its base
    // class are found.
    auto* probe = add<InheritedProbe>(g);
    auto* lift = object("Lift");
    lift->setTag("Lift");
    add<physics_impl::BoxCollider>(lift);
    add<Body>(lift)->setKinematic(true);
    auto* b = ball("Ball", {0, 0, 40}, 0.5f, false);
    b->setTag("Player");
    start();
    steps(2);
    EXPECT_EQ(probe->enters, 0);

    lift->setPosition({0, 0, 10});
    steps(2);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"enter Lift", "stay Lift"})) << "kinematic, moved by code";
    lift->setPosition({0, 0, 100});
    steps(1);
    EXPECT_EQ(probe->exits, 1);

    g->setPosition({0, 0, 40});
    steps(2);
    EXPECT_EQ(probe->log.back(), "stay Player") << "the volume moved by code onto a body at rest";
    // A volume does not report the body it rides on, so becoming the ball's child ends the contact
    // although the ball still exists.
    g->setParent(b);
    steps(1);
    EXPECT_EQ(probe->log.back(), "exit Player") << "riding on that body now, the body is no longer an entry";
}

TEST_F(TriggerTest, ABodyThatDisappearsLeavesTheVolume) {
    auto* probe = gate({0, 0, 0});
    auto* b = ball("Ball", {0, 0, 0}, 0.5f, false);
    start();
    steps(2);
    ASSERT_EQ(probe->enters, 1);
    // Collider and body are both switched off, leaving nothing of the ball in the physics world.
    // The object itself lives on and can still be handed to the exit callback.
    b->getComponent<physics_impl::SphereCollider>()->setEnabled(false);
    b->getComponent<Body>()->setEnabled(false);
    steps(1);
    EXPECT_EQ(probe->exits, 1);
    // The count stays at 2: the step that reports the exit adds no stay.
    EXPECT_EQ(probe->stays, 2);
}

}  // namespace

namespace {

// The sensor in the riding-volume test is a child of a car as well, but a trigger. A solid child
// collider instead has to be reported in the log, with the path of the object to look for.
TEST_F(BodiesTest, ASolidColliderOnAChildOfABodyIsReported) {
    ground();
    auto* c = car("Car", {0, 0.3f, 0});
    auto* bumper = object("Bumper", c);
    add<physics_impl::BoxCollider>(bumper);
    start();
    steps(1);
    EXPECT_TRUE(log.containsError("Car/Bumper: a solid collider under the RigidBody of Car does not move with it"));
}

}  // namespace
