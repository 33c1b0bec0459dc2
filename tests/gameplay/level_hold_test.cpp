// The panels that hold a level: the objective stops the game and takes the
// car's controls until GO, the end panels take the controls only.
#include "engine/runtime.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelHold.h"
#include "tests/gameplay/gameplay_screen.h"

namespace {

class LevelHoldTest : public GameplayTest {
protected:
    // `setup` is changed before any launch() reads it. fresh() calls this override too, so the
    // 1:30 limit and the holds return for each case.
    void SetUp() override {
        GameplayTest::SetUp();
        setup.holdOnPanels = true;
        setup.minutes = 1;
        setup.secs = 30;
    }
    float timeScale() { return rt->clock().timeScale(); }
    void go() { find("Canvas/Objective")->setActive(false); }
};

TEST_F(LevelHoldTest, TheObjectiveStopsTheClockAndTheCarUntilGo) {
    launch();
    frames(1);
    ASSERT_TRUE(shown("Canvas/Objective"));
    EXPECT_EQ(timeScale(), 0.0f) << "the game stands still as in a pause";
    EXPECT_TRUE(vehicle().inputsTaken);
    EXPECT_EQ(vehicle().throttleSet, 0.0f);
    // Stopped time lets no further tick through: 90 seconds less the one at the start is 89.
    frames(600);
    EXPECT_EQ(text("Canvas/Timer/Text"), "01:29") << "the first tick, and no other";
    EXPECT_EQ(gc().LevelTime, 89.0f);

    go();
    frames(1);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(vehicle().inputsTaken) << "the player drives again";
    // Just over a second at 60 frames a second, enough for one more tick.
    frames(61);
    EXPECT_EQ(text("Canvas/Timer/Text"), "01:28") << "the clock counts from GO";
    EXPECT_FALSE(LevelHold::holdingTime());
}

TEST_F(LevelHoldTest, AResumeFromAPauseOverTheObjectiveLeavesTheLevelHeld) {
    launch();
    frames(1);
    gc().Pause();
    EXPECT_TRUE(shown("Canvas/PauseMenu"));
    gc().resume();
    // The hold has this frame to stop time again after resume().
    frames(1);
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_TRUE(shown("Canvas/Objective"));
    // GO with the pause menu up leaves the game paused until its resume.
    gc().Pause();
    go();
    frames(1);
    EXPECT_EQ(timeScale(), 0.0f);
    // No frame follows this resume: with the objective gone, time must run at once.
    gc().resume();
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(LevelHoldTest, TheEndPanelsTakeTheControlsButLeaveTimeRunning) {
    struct Case {
        const char* panel;
        bool win;
    };
    for (Case c : {Case{"Canvas/LevelComplete", true}, Case{"Canvas/LevelFailed", false}}) {
        SCOPED_TRACE(c.panel);
        fresh();
        setup.holdOnPanels = true;
        launch();
        frames(1);
        // The controls have to be given back first, or finding them taken later would prove
        // nothing about the end panel.
        go();
        frames(1);
        ASSERT_FALSE(vehicle().inputsTaken);
        if (c.win)
            complete();
        else
            gc().failedDialogue();
        // Seven seconds leave room for the delay between the level's end and its panel.
        frames(60 * 7);
        ASSERT_TRUE(shown(c.panel));
        EXPECT_TRUE(vehicle().inputsTaken) << "no revving under the panel";
        EXPECT_EQ(vehicle().throttleSet, 0.0f);
        EXPECT_EQ(timeScale(), 1.0f);
    }
}

}  // namespace
