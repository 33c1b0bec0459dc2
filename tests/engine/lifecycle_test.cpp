/*
 * Checks when component callbacks, delayed calls and tasks run as objects are shown, hidden and
 * destroyed and screens change. Probes write their callbacks into one shared list, so the order
 * across objects can be compared as plain strings. A test builds its objects, calls start(), then
 * advances time with frames() or seconds(). Creating and enabling happen at once, while starts,
 * timed calls and final removal wait for a frame, so the place where a test clears the list or
 * steps a frame is part of what it checks.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene_loader.h"
#include "platform/ui_widgets.h"
#include "tests/support/fixture.h"

namespace {
std::vector<std::string> events;

// Records every callback it receives, prefixed with its object's name.
class Probe : public Component {
public:
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    // Frame callbacks are written only on request; otherwise they would bury the few events a test
    // compares.
    void onFrame() override {
        if (logFrames) note("frame");
    }
    void onLateFrame() override {
        if (logFrames) note("late");
    }
    void onPhysicsStep() override {
        if (logFrames) note("step");
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void Tick() { ++ticks; }
    // Runs up to the first co_await inside startTask itself, then waits one second of scaled time
    // and one further frame. Each note marks how far it got.
    Task Sequence() {
        note("task:begin");
        co_await WaitForSeconds{1};
        note("task:1s");
        co_await NextFrame{};
        note("task:frame");
    }
    // Calls by name, such as invoke or a button's click entry, find their target through these
    // entries. A name left out here makes invoke log an error and schedule nothing.
    static void declare(ClassDecl<Probe>& d) { d.method("Tick", &Probe::Tick).task("Sequence", &Probe::Sequence); }

    bool logFrames = false;
    int ticks = 0;

private:
    void note(const std::string& what) { events.push_back(objectName() + ":" + what); }
};
THROTTLE_COMPONENT(Probe)

class LifecycleTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        events.clear();
    }
};

TEST_F(LifecycleTest, ScreenCreatesEverythingBeforeEnablingAndStartsBeforeTheFirstFrame) {
    add<Probe>(object("A"));
    auto* b = object("B");
    add<Probe>(b);
    add<Probe>(object("Hidden", nullptr, false));
    start();
    EXPECT_EQ(events, (std::vector<std::string>{"A:create", "B:create", "A:enable", "B:enable"}));
    events.clear();
    b->getComponent<Probe>()->logFrames = true;
    frames(1);
    // 1/60 s is less than a physics step: no step in the first frame.
    EXPECT_EQ(events, (std::vector<std::string>{"A:start", "B:start", "B:frame", "B:late"}));
    events.clear();
    frames(1);
    // Two frames make 1/30 s, enough for the first physics step, which runs ahead of onFrame.
    EXPECT_EQ(events, (std::vector<std::string>{"B:step", "B:frame", "B:late"}));
}

TEST_F(LifecycleTest, HiddenObjectIsCreatedOnFirstShowAndStartsAfterTheShowingHandler) {
    auto* panel = object("Panel", nullptr, false);
    add<Probe>(panel);
    start();
    frames(1);
    EXPECT_TRUE(events.empty());
    panel->setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"Panel:create", "Panel:enable"}));
    frames(1);
    EXPECT_EQ(events.back(), "Panel:start");
    panel->setActive(false);
    // Hiding and showing take effect at once, without a frame, and do not run onCreate a second
    // time.
    panel->setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"Panel:create", "Panel:enable", "Panel:start", "Panel:disable",
                                                "Panel:enable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    auto* a = object("A");
    auto* probe = add<Probe>(a);
    start();
    frames(1);
    // A Ref turns false once its object is gone, so it can be tested after the frame, when the
    // plain pointer would dangle.
    Ref<Probe> ref(probe);
    a->destroy();
    EXPECT_TRUE(ref) << "a destroyed object lives until the frame ends";
    EXPECT_EQ(world().find("A"), nullptr) << "but lookups no longer find it";
    events.clear();
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(events, (std::vector<std::string>{"A:disable", "A:destroy"}));
    EXPECT_EQ(world().find("A"), nullptr);
}

TEST_F(LifecycleTest, ObjectDestroyedBeforeItsStartNeverStarts) {
    // A level controller destroys the vehicles the player did not choose in its own start.
    class Chooser : public Component {
    public:
        Ref<SceneObject> doomed;
        void onStart() override { doomed->destroy(); }
    };
    auto* chooser = add<Chooser>(object("Controller"));
    auto* car = object("OtherCar");
    add<Probe>(car)->logFrames = true;
    // Needed before the first frame, where onStart follows this reference. Both starts are due in
    // that frame and Controller was made first, so the car is destroyed while its own start still
    // waits.
    chooser->doomed = car;
    start();
    events.clear();
    frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"OtherCar:disable", "OtherCar:destroy"}));
}

TEST_F(LifecycleTest, TimeScaleZeroFreezesTimedCallsAndTaskWaits) {
    auto* probe = add<Probe>(object("A"));
    start();
    probe->invoke("Tick", 0.5f);
    probe->startTask("Sequence");
    EXPECT_EQ(events.back(), "A:task:begin");
    // Five seconds pass with no scaled time. Once the scale is back, the full 0.5 s of the call
    // still remain; 0.55 s more bring the task to 1.05 s, past its 1 s wait and with a few frames
    // left for NextFrame.
    rt->clock().setTimeScale(0);
    seconds(5);
    EXPECT_EQ(probe->ticks, 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "A:task:1s"), 0);
    rt->clock().setTimeScale(1);
    seconds(0.5f);
    EXPECT_EQ(probe->ticks, 1);
    seconds(0.55f);
    EXPECT_EQ(events.back(), "A:task:frame");
}

TEST_F(LifecycleTest, RepeatingCallKeepsItsRateAndEndsWithItsObject) {
    auto* a = object("A");
    auto* probe = add<Probe>(a);
    start();
    probe->invokeRepeating("Tick", 0, 1);
    frames(1);
    EXPECT_EQ(probe->ticks, 1) << "a call due now runs in the same frame's pass";
    seconds(89.0f);
    // The first frame makes the call due at 0, and 89 s more add 89. If each repeat slipped by one
    // frame, 89 repeats would be about 1.5 s late and a call would be missing.
    EXPECT_EQ(probe->ticks, 90);
    a->destroy();
    frames(1);
    seconds(3);
    // The probe is gone with its object, so the scheduler is asked instead of the tick count.
    EXPECT_EQ(rt->scheduler().pendingCalls(), 0u);
}

TEST_F(LifecycleTest, UnknownMethodNameIsAnErrorNotACall) {
    auto* probe = add<Probe>(object("A"));
    start();
    probe->invoke("Nope", 0);
    EXPECT_TRUE(log.containsError("has no method Nope"));
    EXPECT_EQ(rt->scheduler().pendingCalls(), 0u);
}

TEST_F(LifecycleTest, TaskEndsWhenItsObjectIsHidden) {
    auto* a = object("A");
    auto* probe = add<Probe>(a);
    start();
    probe->startTask("Sequence");
    // Hidden during the one-second wait. Showing the object again must not resume the task, though
    // 2 s are more than the wait needed.
    a->setActive(false);
    seconds(2);
    a->setActive(true);
    seconds(2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "A:task:1s"), 0);
    EXPECT_EQ(rt->scheduler().liveTasks(), 0u);
}

TEST_F(LifecycleTest, AsyncLoadStopsAtNineTenthsUntilTheGateOpens) {
    // A screen is registered as a function that adds its root objects to the list and returns true
    // once it is built.
    rt->screens().registerScreen("Next", [](engine::World& w, std::vector<engine::Object*>& roots, std::string&) {
        roots.push_back(w.buildObject("NextRoot", nullptr));
        return true;
    });
    add<Probe>(object("Old"));
    start();
    auto op = rt->screens().loadSceneAsync("Next");
    // Has to be set before the frames run, or the load could finish and replace the old screen.
    op->setAllowSceneActivation(false);
    frames(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(world().find("Old"), nullptr);
    op->setAllowSceneActivation(true);
    frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(rt->screens().activeSceneName(), "Next");
    EXPECT_EQ(world().find("Old"), nullptr);
    EXPECT_NE(world().find("NextRoot"), nullptr);
}

TEST_F(LifecycleTest, PersistentObjectsSurviveScreenChanges) {
    rt->screens().registerScreen("Empty",
                                 [](engine::World&, std::vector<engine::Object*>&, std::string&) { return true; });
    auto* keep = object("Keep");
    add<Probe>(keep);
    add<Probe>(object("Gone"));
    start();
    keep->dontDestroyOnLoad();
    services().loader->loadScene("Empty");
    frames(1);
    EXPECT_NE(world().find("Keep"), nullptr);
    EXPECT_EQ(world().find("Gone"), nullptr);
}

TEST_F(LifecycleTest, InstantiateCopiesFieldsAndPointsInnerReferencesIntoTheCopy) {
    auto* tmpl = object("Template", nullptr, false);
    auto* child = object("Child", tmpl);
    auto* button = add<Button>(child);
    auto* probe = add<Probe>(tmpl);
    // The entry names the template's own probe. A copy that kept this reference would tick the
    // template, giving 0 and 1 instead of 1 and 0 at the end.
    button->onClick.add({Ref<Component>(probe), "Tick", {}, false});
    start();
    SceneObject* copy = world().instantiate(*tmpl);
    copy->setActive(true);
    auto* copiedButton = copy->find("Child")->getComponent<Button>();
    ASSERT_NE(copiedButton, nullptr);
    copiedButton->click();
    EXPECT_EQ(copy->getComponent<Probe>()->ticks, 1);
    EXPECT_EQ(probe->ticks, 0);
}
}  // namespace
