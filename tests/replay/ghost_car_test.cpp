// A ghost drives the recorded run beside the player and changes nothing of
// the drive: a drive made beside a ghost replays, without one, to the same end.
#include "tools/ghost_car.h"

#include <gtest/gtest.h>

#include "engine/render_components.h"
#include "platform/prefs_store.h"
#include "platform/scene_object.h"
#include "tools/autoplay.h"
#include "tools/headless_host.h"
#include "tools/level_start.h"
#include "tools/replay_session.h"
#include "tools/temp_dir.h"

namespace {

// Records a bot's drive in a headless game, then has the result raced as a ghost in a second drive
// and compares how the two ended. The work is in drive(), which returns the replay read back from
// disk, so one call's result can be the next call's ghost. Each call has its own host and
// recorder, and callers share recordings only through the returned replay. The last test needs no
// game: it asks ghostPoseAt for poses along a hand-written path.
const std::string kContent = std::string(THROTTLE_SOURCE_DIR) + "/content";

tools::HostOptions quiet() {
    tools::HostOptions o;
    o.contentDirs = {kContent};
    o.console = tools::HostOptions::Console::Quiet;
    return o;
}

// The bot drives chase 1 to its end with `ghost` racing (when given); the drive's replay.
replay::Replay drive(const replay::Replay* ghost, tools::TempDir& folder, SceneObject** seen = nullptr,
                     int ghostOff = -1) {
    // The host is declared first, so it is destroyed last: the recorder, the ghosts and the bot
    // that hold on to it go before it does.
    tools::HeadlessHost host(quiet());
    tools::DriveRecorder recorder(host, kContent, folder.path(), tools::DriveRecorder::Keep::EveryDrive);
    tools::GhostCar ghosts(host, kContent, "", &recorder);
    if (ghost) ghosts.race(*ghost);
    host.launch();
    // Written after launch and before the level starts, so the level begins with the setting in
    // place. The default of -1 leaves the stored value alone.
    if (ghostOff >= 0) host.prefs().setInt(tools::kGhostCarsKey, ghostOff);
    std::string error;
    EXPECT_TRUE(tools::startLevel(host, {2, 1}, error)) << error;
    host.frame();
    for (int i = 0; i < 240; ++i) host.frame();
    // The host dies when this function returns, so the caller may compare this pointer with null
    // but must not follow it.
    if (seen) *seen = ghosts.ghost();
    if (SceneObject* g = ghosts.ghost()) {
        // Its looks only: model renderers, see-through, casting no shadow.
        std::vector<engine::ModelRenderer*> looks;
        g->getComponentsInChildren(looks, true);
        EXPECT_FALSE(looks.empty());
        for (auto* m : looks) {
            EXPECT_EQ(m->opacity, tools::kGhostOpacity);
            EXPECT_FALSE(m->castShadows);
        }
        std::vector<Component*> all;
        g->getComponentsInChildren(all, true);
        // The second list holds every component of any kind. Equal sizes mean that nothing besides
        // the renderers, such as a body or a script, is on the ghost.
        EXPECT_EQ(all.size(), looks.size()) << "nothing but its looks";
        Vector3 p;
        Quaternion q;
        EXPECT_TRUE(tools::ghostPoseAt(*ghost, static_cast<double>(ghost->steps.size()) / 2, p, q));
    }
    tools::Autoplay bot(host, {.progress = false});
    EXPECT_TRUE(bot.playLevel(2, 0).completed);
    replay::Replay out;
    EXPECT_FALSE(recorder.written().empty());
    if (!recorder.written().empty()) {
        EXPECT_TRUE(replay::readFile(recorder.written().back(), out, error)) << error;
    }
    return out;
}

TEST(GhostCarTest, AGhostRacesTheRecordedRunAndTheDriveBesideItReplaysWithoutIt) {
    tools::TempDir first("throttle-ghost"), second("throttle-ghost");
    const replay::Replay run = drive(nullptr, first);
    ASSERT_FALSE(run.path.empty());

    SceneObject* ghost = nullptr;
    const replay::Replay beside = drive(&run, second, &ghost);
    ASSERT_NE(ghost, nullptr);
    const tools::PlaybackResult played = tools::verifyReplay(beside, kContent);
    ASSERT_TRUE(played.loaded) << played.error;
    EXPECT_TRUE(played.matched) << played.report;
    // The bot drives the same way either way: the ghost moved nothing.
    EXPECT_EQ(beside.header.finalPoses, run.header.finalPoses);
}

TEST(GhostCarTest, TheStoredSettingTurnsGhostsOff) {
    tools::TempDir first("throttle-ghost"), second("throttle-ghost");
    const replay::Replay run = drive(nullptr, first);
    // A non-null marker that is never followed: finding null afterwards proves that drive() stored
    // it and that no ghost was there.
    SceneObject* ghost = reinterpret_cast<SceneObject*>(1);
    drive(&run, second, &ghost, 0);
    EXPECT_EQ(ghost, nullptr);
}

TEST(GhostCarTest, TheGhostFollowsThePathSamplesBetweenThem) {
    replay::Replay r;
    // Each row is a position and a quaternion. The rows stand at steps 10, 20 and 30, so step 15
    // is halfway from x 0 to x 10 and gives 5.
    r.path = {{0, 0, 0, 0, 0, 0, 1}, {10, 0, 0, 0, 0, 0, 1}, {10, 0, 20, 0, 0.70710677f, 0, 0.70710677f}};
    Vector3 p;
    Quaternion q;
    EXPECT_FALSE(tools::ghostPoseAt(r, 5, p, q)) << "before the first sample";
    ASSERT_TRUE(tools::ghostPoseAt(r, 15, p, q));
    EXPECT_FLOAT_EQ(p.x, 5);
    ASSERT_TRUE(tools::ghostPoseAt(r, 25, p, q));
    EXPECT_FLOAT_EQ(p.z, 10);
    // Halfway through a quarter turn is 45 degrees, where y is about 0.38. Keeping the earlier
    // sample's rotation would give 0.
    EXPECT_GT(q.y, 0.3f);
    ASSERT_TRUE(tools::ghostPoseAt(r, 500, p, q)) << "the run's end: it stays where it finished";
    EXPECT_FLOAT_EQ(p.z, 20);
}

}  // namespace
