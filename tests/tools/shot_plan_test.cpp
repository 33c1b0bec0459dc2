// The screenshot plans against the shipped screens: every press finds its
// button shown before the picture is taken, so a renamed or moved button
// shows up here rather than as a wrong picture.
#include "tools/shot_plan.h"

#include <gtest/gtest.h>

#include "engine/world.h"
#include "platform/scene_object.h"
#include "tools/headless_host.h"

namespace {

TEST(ShotPlanTest, EveryPlanTakesAllItsStepsBeforeItsPicture) {
    struct Expect {
        const char* plan;
        const char* shown;  // an object the picture is meant to show
    };
    const Expect expected[] = {
        {"menu", "Canvas/Buttons/Play"},       {"settings", "Canvas/SettingsDialog/Box/Effects"},
        {"customise", "Canvas/Customization"}, {"levels-takedown", "Canvas/LevelSelectionOld"},
        {"pause", "Canvas/PauseMenu"},         {"complete", "Canvas/LevelComplete"},
        {"failed", "Canvas/LevelFailed"},      {"chase-driving", "Canvas/HUD/Speedo"},
    };
    for (const tools::ShotPlan& plan : tools::shotPlans()) {
        SCOPED_TRACE(plan.name);
        tools::HostOptions o;
        o.contentDirs = {THROTTLE_SOURCE_DIR "/content"};
        o.console = tools::HostOptions::Console::Quiet;
        tools::HeadlessHost host(o);
        tools::ShotDirector director(host, plan);
        std::string error;
        ASSERT_TRUE(director.start(error)) << error;
        const float dt = 1.0f / 60;
        for (float t = 0; t < plan.shotAt; t += dt) {
            director.frame(dt, {1280, 720});
            host.frame(dt);
        }
        EXPECT_TRUE(director.done());
        for (const Expect& e : expected) {
            if (plan.name != e.plan) continue;
            SceneObject* o = host.runtime().world().find(e.shown);
            EXPECT_TRUE(o && o->activeInHierarchy()) << e.shown;
        }
    }
}

}  // namespace
