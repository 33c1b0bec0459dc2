/*
 * Checks that the splash loads its target after six seconds of game time, so slowed time makes it
 * last longer. SetUp registers two screens that build nothing, which lets a scene switch succeed
 * without content files.
 */
#include "frontend/SplashPanel.h"
#include "platform/game_clock.h"
#include "platform/services.h"
#include "tests/support/fixture.h"

namespace {

class SplashPanelTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        for (const char* name : {"MainMenu", "LevelSelection"})
            rt->screens().registerScreen(
                name, [](engine::World&, std::vector<engine::Object*>&, std::string&) { return true; });
    }
    SplashPanel* splash(Scenes next) {
        auto* panel = add<SplashPanel>(object("Splash"));
        // The target is set before start(), as screen data would do.
        panel->NextScene = next;
        start();
        return panel;
    }
};

TEST_F(SplashPanelTest, LoadsItsTargetAfterSixSecondsOfGameTime) {
    splash(Scenes::LevelSelection);
    // 5.95 s and then 6.05 s lie on either side of the limit.
    seconds(5.95f);
    EXPECT_EQ(rt->screens().activeSceneName(), "");
    seconds(0.1f);
    EXPECT_EQ(rt->screens().activeSceneName(), "LevelSelection");
}

TEST_F(SplashPanelTest, ScaledTimeHoldsTheSplash) {
    splash(Scenes::MainMenu);
    frames(1);
    services().clock->setTimeScale(0.5f);
    // At half speed 11.8 s count as 5.9 s, and 0.4 s more brings 6.1 s.
    seconds(11.8f);
    EXPECT_EQ(rt->screens().activeSceneName(), "") << "5.9 s of game time have passed";
    seconds(0.4f);
    EXPECT_EQ(rt->screens().activeSceneName(), "MainMenu");
}

}  // namespace
