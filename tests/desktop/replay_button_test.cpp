// The Level Complete panel's REPLAY button is the window host's: it binds to
// the button of each Gameplay screen it meets, once, and a press with no
// drive kept yet starts nothing.
#include "desktop/replay_button.h"

#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "tools/headless_host.h"
#include "tools/level_start.h"
#include "tools/replay_session.h"
#include "tools/temp_dir.h"

namespace {

const std::string kContent = std::string(THROTTLE_SOURCE_DIR) + "/content";

TEST(ReplayButtonTest, BindsTheShippedButtonOnceAScreenAndStartsNothingWithoutAKeptDrive) {
    tools::TempDir folder;
    tools::HostOptions o;
    o.contentDirs = {kContent};
    o.console = tools::HostOptions::Console::Quiet;
    tools::HeadlessHost host(std::move(o));
    tools::DriveRecorder recorder(host, kContent, folder.path(), tools::DriveRecorder::Keep::EveryDrive);
    desktop::ReplayButton replay(host, recorder, kContent, nullptr);
    host.launch();
    std::string error;
    ASSERT_TRUE(tools::startLevel(host, {1, 1}, error)) << error;
    host.frame();
    for (int i = 0; i < 3; ++i) replay.frame();

    SceneObject* o2 = host.runtime().world().find(desktop::ReplayButton::kPath);
    ASSERT_NE(o2, nullptr) << "the Gameplay screen has no " << desktop::ReplayButton::kPath;
    Button* button = o2->getComponent<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->listenerCount(), 1u) << "bound once, however many frames pass";

    // Pressed mid-drive, before anything was kept: nothing to watch, and the game goes on.
    ASSERT_TRUE(recorder.written().empty());
    button->click();
    replay.frame();
    host.frame();
    EXPECT_EQ(host.runtime().screens().activeSceneName(), "Gameplay");
}

}  // namespace
