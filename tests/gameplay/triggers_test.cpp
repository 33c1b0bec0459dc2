// The components placed in levels: finish, camera switch, respawn, mover,
// progress panel and self-hiding objects.
#include "gameplay/Checkpoint.h"
#include "gameplay/DisableAfterTime.h"
#include "gameplay/Movement.h"
#include "gameplay/PanelControler.h"
#include "gameplay/Respawner.h"
#include "tests/gameplay/gameplay_screen.h"

namespace {

// Sends objects into the trigger volumes of the levels and checks what each sets off: the finish
// sequence, the respawn point, the camera switch. enter() reports a contact and lets it be
// handled, with vehicleObject() as the player and stranger() as something else. The last tests
// need no gameplay screen and build single objects in a bare runtime, to time how they hide, fill
// or move. Many waits end just before or just after a deadline, so that a step taken too early or
// too late fails.
class TriggersTest : public GameplayTest {
protected:
    SceneObject& stranger() {
        SceneObject* o = find("Stranger");
        return o ? *o : *world().createObject("Stranger");
    }
    void enter(const std::string& trigger, SceneObject& who) {
        physics.enter(*find(trigger), who);
        seconds(0.03f);
    }
    FakeAnimator& animator(const std::string& path) { return at<FakeAnimator>(path); }
};

TEST_F(TriggersTest, FinishRunsDoorsThenHelicopterThenCompletion) {
    setup.mode = 2;
    setup.currentChase = 1;
    launch();
    const std::string finish = "Levels/Chase1/Finish";
    enter(finish, stranger());
    EXPECT_FALSE(logged("Here")) << "only the player's vehicle opens the finish";
    EXPECT_FALSE(animator(finish + "/Door").enabled());

    // Started right before the finish so that it is still running when the sequence switches the
    // boost off 3 s later; a full one lasts about 3.3 s.
    boost().preesbtn();
    frames(2);
    ASSERT_TRUE(shown("Cameras/Wind"));
    enter(finish, vehicleObject());
    EXPECT_TRUE(logged("Here"));
    EXPECT_TRUE(animator(finish + "/Door").isPlaying());
    EXPECT_TRUE(animator(finish + "/Door1").isPlaying());
    EXPECT_FALSE(animator(finish + "/Heli").enabled());
    enter(finish, vehicleObject());
    EXPECT_EQ(countLog("Here"), 1) << "once per visit";

    // With the two entries' 0.03 s each, this is 2.96 s after the first, and the next step passes
    // the 3 s mark.
    seconds(2.9f);
    EXPECT_FALSE(shown("Cameras/HeliCam"));
    EXPECT_TRUE(boost().enabled());
    seconds(0.2f);
    EXPECT_TRUE(shown("Cameras/HeliCam"));
    EXPECT_TRUE(animator(finish + "/Heli").isPlaying());
    EXPECT_FALSE(shown("Trails/CarBody"));
    EXPECT_FALSE(boost().enabled());
    // Left running, the boost would have used up its reserve by now and put out the wind.
    seconds(2);
    EXPECT_TRUE(shown("Cameras/Wind")) << "a boost under way is frozen, effects and all";

    seconds(1.8f);
    EXPECT_EQ(events().completed, 0);
    seconds(0.2f);  // 3 s + 4 s after the entry
    EXPECT_EQ(events().completed, 1);
    EXPECT_TRUE(shown("Canvas/CompleteBanner"));
    EXPECT_EQ(SaveData::instance->LevelChase(), 1) << "an older chase level leaves the counter";
    seconds(5.5f);
    EXPECT_TRUE(shown("Canvas/LevelComplete"));
}

TEST_F(TriggersTest, FinishHidesTheStaticCameraOfTheScreensCameraSwitch) {
    setup.mode = 2;
    setup.currentChase = 0;
    launch();
    // A finish placed beside the camera switch of the same level.
    auto* finish = world().createObject("LateFinish");
    finish->addComponent<ParkourLevelComplete>();
    enter("Levels/Chase0/CamTrigger", stranger());
    ASSERT_TRUE(shown("Cameras/CamStatic"));
    enter("LateFinish", vehicleObject());
    seconds(3.1f);
    EXPECT_FALSE(shown("Cameras/CamStatic"));
    seconds(4);
    EXPECT_EQ(events().completed, 1) << "doors, helicopter and camera missing: the sequence still completes";
}

TEST_F(TriggersTest, CheckpointsMoveTheRespawnForwardOnly) {
    // Three checkpoints along the route: the first two with a pose of their own, the third its own pose.
    struct Case {
        const char* what;
        std::vector<int> entered;  // checkpoint numbers the player drives through, in order
        float respawnX;            // where the respawn button then brings the vehicle
    };
    // Gates 1 and 2 have poses at 100 + 10 * 1 = 110 and 100 + 10 * 2 = 120, gate 3 stands at 300,
    // and 33 is the level's own start. Going 1, 3, 2, 1 stays at 300, as 2 and 1 are lower than
    // the 3 already reached.
    const Case cases[] = {
        {"none reached: the level's start", {}, 33},
        {"the first", {1}, 110},
        {"the furthest of those passed", {1, 2}, 120},
        {"one without a pose of its own is the pose", {1, 2, 3}, 300},
        {"driving back through an earlier one changes nothing", {1, 3, 2, 1}, 300},
        {"one skipped and taken later changes nothing", {2, 1}, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        setup.mode = 2;
        launch();
        auto* respawner = world().findObjectOfType<Respawner>();
        ASSERT_NE(respawner, nullptr);
        for (int i = 1; i <= 3; ++i) {
            auto* gate = world().createObject("Gate" + std::to_string(i));
            // Gates 1 and 2 stand at 0, away from their poses, so a respawn at the gate instead of
            // the pose would show.
            gate->setPosition({i == 3 ? 300.0f : 0.0f, 0, 0});
            auto* cp = gate->addComponent<Checkpoint>();
            cp->respawner = Ref<Respawner>(respawner);
            cp->order = i;
            if (i < 3) {
                auto* pose = world().createObject("Pose", gate);
                pose->setPosition({100.0f + 10.0f * static_cast<float>(i), 1, 0});
                cp->point = Ref<SceneObject>(pose);
            }
        }
        frames(1);
        for (int i : c.entered) enter("Gate" + std::to_string(i), vehicleObject());
        // Tells in the case with nothing entered: if a stranger counted, the respawn would be at
        // 110 instead of 33.
        enter("Gate1", stranger());
        gc().Respawn();
        EXPECT_FLOAT_EQ(vehicleObject().position().x, c.respawnX);
    }
}

TEST_F(TriggersTest, ACheckpointWithoutARespawnerIsADataProblem) {
    Checkpoint cp;
    DataProblems problems;
    cp.check(problems);
    // Exactly one problem: the unset point is not reported, since a gate without one uses its own
    // pose.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "respawner");
}

TEST_F(TriggersTest, CameraSwitchFiresForTheFirstObjectOnly) {
    setup.mode = 2;
    launch();
    enter("Levels/Chase0/CamTrigger", stranger());
    EXPECT_FALSE(shown("Cameras/VehicleCam"));
    EXPECT_TRUE(shown("Cameras/CamStatic"));
    // Puts the cameras back by hand, so that a second firing would be visible.
    find("Cameras/VehicleCam")->setActive(true);
    find("Cameras/CamStatic")->setActive(false);
    enter("Levels/Chase0/CamTrigger", vehicleObject());
    EXPECT_TRUE(shown("Cameras/VehicleCam"));
    EXPECT_FALSE(shown("Cameras/CamStatic"));
}

class LevelPropsTest : public RuntimeTest {};

TEST_F(LevelPropsTest, SelfHidingObjectStartsAFreshWaitOnEveryShowing) {
    auto* instant = object("Instant");
    add<DisableAfterTime>(instant);
    auto* timed = object("Timed");
    add<DisableAfterTime>(timed)->time = 2;
    start();
    frames(1);
    EXPECT_FALSE(instant->activeSelf()) << "time 0 hides it right after it is shown";
    seconds(1);
    timed->setActive(false);
    seconds(0.5f);
    timed->setActive(true);
    // The first wait had about 1 s left at the hiding; had it merely paused, the object would go 1
    // s after this showing, not 2.
    seconds(1.9f);
    EXPECT_TRUE(timed->activeSelf()) << "the first wait ended with the hiding";
    seconds(0.2f);
    EXPECT_FALSE(timed->activeSelf());
    instant->setActive(true);
    frames(1);
    EXPECT_FALSE(instant->activeSelf());
}

TEST_F(LevelPropsTest, ProgressPanelFillsOverTenSecondsAndOffersItsButtonAfterOneAndAHalf) {
    auto* panel = object("Panel");
    auto* fillImage = add<Image>(object("Fill", panel));
    auto* noThanks = object("NoThanks", panel, false);
    auto* rule = add<PanelControler>(panel);
    rule->fILLER = fillImage;
    rule->NOTHANKS = noThanks;
    start();
    frames(1);
    EXPECT_LT(fillImage->fillAmount, 0.01f) << "emptied at the first showing";
    seconds(1.4f);
    EXPECT_FALSE(noThanks->activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(noThanks->activeSelf());
    // 1.6 s have passed, so this makes 5 of the 10 s and half a bar.
    seconds(3.4f);
    EXPECT_NEAR(fillImage->fillAmount, 0.5f, 0.01f);
    // The 3 s spent hidden add nothing: the bar is still at half afterwards, neither filled to 0.8
    // nor emptied again.
    panel->setActive(false);
    seconds(3);
    panel->setActive(true);
    frames(1);
    EXPECT_NEAR(fillImage->fillAmount, 0.5f, 0.01f) << "the start step runs once per life, not per showing";
    seconds(8);
    EXPECT_FLOAT_EQ(fillImage->fillAmount, 1);
}

TEST_F(LevelPropsTest, MoverKeepsItsVelocityAndRotation) {
    auto* car = object("Car");
    car->setRotation(Quaternion::euler(0, 30, 0));
    // Applied along the world's axes despite the 30 degree turn: 2 s at 6 and -2 give 12 and -4.
    add<Movement>(car)->movementVector = {6, 0, -2};
    start();
    seconds(2);
    EXPECT_NEAR(car->position().x, 12, 0.15f);
    EXPECT_NEAR(car->position().z, -4, 0.05f);
    EXPECT_NEAR(car->eulerAngles().y, 30, 1e-3);
}

}  // namespace
