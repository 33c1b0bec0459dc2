// Levels live in files of their own under levels/, placed by the gameplay
// screen as prefabs: an author's edit of one is seen live and checked.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/screen_reader.h"
#include "tools/content_watch.h"
#include "tools/headless_host.h"
#include "tools/temp_dir.h"

namespace {
namespace fs = std::filesystem;

TEST(LevelFilesTest, AnEditedLevelFileReloadsTheScreenThatPlacesIt) {
    tools::TempDir content("throttle-level-files");
    // The screen names no ramp itself: Level1's children come from the prefab file, whose path is
    // given from the content folder.
    content.write("Drive.json", R"({"screen": "Drive", "objects": [{"name": "Levels", "children": [
        {"name": "Level1", "prefab": "levels/takedown_01.json"}]}]})");
    content.write("levels/takedown_01.json", R"({"name": "Level1", "children": [{"name": "Ramp"}]})");
    tools::HostOptions o;
    o.contentDirs = {content.path()};
    o.console = tools::HostOptions::Console::Quiet;
    tools::HeadlessHost host(std::move(o));
    ASSERT_TRUE(host.launch("Drive"));
    // Ramp has to be there first, or its absence after the reload would prove nothing.
    ASSERT_TRUE(host.runtime().world().find("Levels/Level1/Ramp"));

    tools::ContentWatch watch(host, {content.path()});
    const fs::path file = fs::path(content.path()) / "levels/takedown_01.json";
    const auto before = fs::last_write_time(file);
    content.write("levels/takedown_01.json", R"({"name": "Level1", "children": [{"name": "Jump"}]})");
    // Both texts have the same length and can be written within one tick of the file system's
    // clock, so the file's time is moved two seconds past the old one to mark the edit.
    fs::last_write_time(file, before + std::chrono::seconds(2));
    EXPECT_TRUE(watch.check());
    EXPECT_TRUE(host.runtime().world().find("Levels/Level1/Jump"));
    EXPECT_FALSE(host.runtime().world().find("Levels/Level1/Ramp"));
}

TEST(LevelFilesTest, CheckContentReadsALevelFileNoScreenPlaces) {
    tools::TempDir content("throttle-level-files");
    content.write("Drive.json", R"({"screen": "Drive", "objects": [{"name": "Levels"}]})");
    // No screen refers to this file, and many JSON readers accept a repeated key by keeping one of
    // the two values, so the check has to open level files by itself and look for repeats.
    content.write("levels/chase_09.json", R"({"name": "Chase9", "name": "Twice"})");
    const auto errors = engine::checkContent(content.path());
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("levels/chase_09.json: the key \"name\" is given twice"), std::string::npos) << errors[0];
}

}  // namespace
