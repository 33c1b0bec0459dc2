/*
 * Checks that a watch over content folders notices changed files and loads the shown screen again
 * with the save kept, or leaves the screen alone when an edit is bad. Each test starts from a
 * quiet host showing Menu, makes the watch before its first edit, then edits files and asks for a
 * look. frame() adds up time and looks once kInterval has passed; check() looks at once and
 * returns true when the shown screen was reloaded.
 */
#include "tools/content_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/model_cache.h"
#include "platform/prefs_store.h"
#include "platform/scene_object.h"
#include "tools/headless_host.h"
#include "tools/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// `objects` is pasted between the brackets as it is, so it must be JSON objects separated by
// commas.
std::string screen(const std::string& name, const std::string& objects) {
    return R"({"screen": ")" + name + R"(", "objects": [)" + objects + "]}";
}

// A content folder of two screens and a prefab, the first screen shown and a coin saved.
class ContentWatchTest : public ::testing::Test {
protected:
    // Declared before `host`, since members are destroyed in reverse order: the host goes first,
    // then the folder it reads.
    tools::TempDir content{"throttle-watch-test"};
    std::unique_ptr<tools::HeadlessHost> host;

    void SetUp() override {
        content.write("Menu.json",
                      screen("Menu", R"({"name": "Title"}, {"name": "Car", "prefab": "prefabs/car.json"})"));
        content.write("Garage.json", screen("Garage", R"({"name": "Lift"})"));
        content.write("prefabs/car.json", R"({"name": "Car", "children": [{"name": "Wheel"}]})");
        tools::HostOptions o;
        o.contentDirs = {content.path()};
        o.console = tools::HostOptions::Console::Quiet;
        host = std::make_unique<tools::HeadlessHost>(std::move(o));
        ASSERT_TRUE(host->launch("Menu"));
        // The tests read this value after a reload to see that the save was kept.
        host->prefs().setInt("coins", 5);
        host->frame();
    }

    // Rewrites a file as an editor saves it: new text, a later modification time.
    void edit(const std::string& relative, const std::string& text) {
        const fs::path file = fs::path(content.path()) / relative;
        // Taken before the write, so the new time is two seconds past the old one. Without that
        // step, two quick writes could carry the same time on a file system with coarse
        // timestamps.
        const auto before = fs::last_write_time(file);
        content.write(relative, text);
        fs::last_write_time(file, before + std::chrono::seconds(2));
    }
    SceneObject* find(const std::string& path) { return host->runtime().world().find(path); }
    std::size_t errors() const {
        std::size_t n = 0;
        for (const auto& line : host->log().lines()) n += line.level == services_impl::Log::Level::Error;
        return n;
    }
    // Empty when no error was logged, so a search for a file name in it then fails.
    std::string lastError() const {
        const auto& lines = host->log().lines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->level == services_impl::Log::Level::Error) return it->text;
        return {};
    }
};

TEST_F(ContentWatchTest, AnEditOfTheShownScreenIsShownAtTheNextLookWithTheSaveKept) {
    tools::ContentWatch watch(*host, {content.path()});
    edit("Menu.json", screen("Menu", R"({"name": "Headline"})"));

    // 0.8 of an interval is too early. The 0.4 that follows makes 1.2, so the look comes only if
    // time is carried over between calls; 0.4 alone would not reach it.
    watch.frame(tools::ContentWatch::kInterval * 0.8);
    EXPECT_TRUE(find("Title")) << "looked before its time";
    watch.frame(tools::ContentWatch::kInterval * 0.4);
    EXPECT_TRUE(find("Headline"));
    EXPECT_FALSE(find("Title"));
    EXPECT_EQ(host->runtime().screens().activeSceneName(), "Menu");
    EXPECT_EQ(host->prefs().getInt("coins"), 5);

    // Seen once: the next looks find nothing new.
    EXPECT_FALSE(watch.check());
    host->frame();
    EXPECT_TRUE(find("Headline"));
}

TEST_F(ContentWatchTest, APrefabEditReloadsTheShownScreenAnotherScreensEditWaitsForItsLoad) {
    tools::ContentWatch watch(*host, {content.path()});
    edit("Garage.json", screen("Garage", R"({"name": "Ramp"})"));
    // Garage is not shown, so its edit causes no reload and Menu stays as it was.
    EXPECT_FALSE(watch.check());
    EXPECT_TRUE(find("Title"));

    // Menu.json is untouched here; the change is in the prefab that its Car names.
    edit("prefabs/car.json", R"({"name": "Car", "children": [{"name": "Spoiler"}]})");
    EXPECT_TRUE(watch.check());
    EXPECT_TRUE(find("Car/Spoiler"));
    EXPECT_FALSE(find("Car/Wheel"));

    // The earlier edit shows now: this load gives Ramp, where the first text had Lift.
    ASSERT_TRUE(host->load("Garage"));
    EXPECT_TRUE(find("Ramp"));
}

// An author re-exports a model from a 3D tool: the screen shown is made anew with it.
TEST_F(ContentWatchTest, AModelWrittenAgainReloadsTheShownScreenWithTheNewModel) {
    // One named node without a mesh is enough, as the name alone tells the two versions apart.
    auto gltf = [](const std::string& node) {
        return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": ")" + node +
               R"("}]})";
    };
    content.write("models/crate.gltf", gltf("Crate"));
    engine::ModelCache& cache = engine::ModelCache::instance();
    tools::ContentWatch watch(*host, {content.path()});
    std::string error;
    ASSERT_TRUE(cache.get("models/crate.gltf", error)) << error;  // as the window reads it to draw it
    // Reading a model for the first time does not count as a change.
    EXPECT_FALSE(watch.check());

    edit("models/crate.gltf", gltf("Barrel"));
    EXPECT_TRUE(watch.check());
    EXPECT_TRUE(host->log().contains("models/crate.gltf changed: the screen Menu loaded again"));
    const auto model = cache.get("models/crate.gltf", error);
    ASSERT_TRUE(model) << error;
    // findNode() gives an index, and Barrel is the only node, so a hit is 0 and must not be tested
    // as true or false.
    EXPECT_GE(model->findNode("Barrel"), 0);
    EXPECT_EQ(host->prefs().getInt("coins"), 5);
    EXPECT_FALSE(watch.check()) << "read once";
    // The cache is a single shared instance, so the crate would otherwise stay in it for later
    // tests.
    cache.clear();
}

TEST_F(ContentWatchTest, ABrokenEditLogsOneErrorNamingTheFileAndKeepsTheScreenShown) {
    struct Case {
        const char* what;
        std::string text;
    };
    // The first text breaks off inside an object and cannot be parsed; the other two are valid
    // JSON that is refused for what it describes.
    const Case cases[] = {
        {"not JSON", R"({"screen": "Menu", "objects": [{"name": )"},
        {"an unknown component", screen("Menu", R"({"name": "Title", "components": [{"type": "NoSuchPart"}]})")},
        {"no name", screen("Menu", R"({"tag": "Untagged"})")},
    };
    // One watch serves all the cases, so each bad text, and the mended one at the end, must be
    // noticed after an earlier refusal.
    tools::ContentWatch watch(*host, {content.path()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log keeps the errors of earlier cases, so the count is compared with its value
        // before this edit.
        const std::size_t before = errors();
        edit("Menu.json", c.text);
        EXPECT_FALSE(watch.check());
        // The file has not changed since the last look, so this one must not log again: the count
        // rises by one, not two.
        EXPECT_FALSE(watch.check());
        EXPECT_EQ(errors(), before + 1);
        EXPECT_NE(lastError().find("Menu.json"), std::string::npos) << lastError();
        // A frame is run first, so a screen torn down late would also be caught.
        host->frame();
        EXPECT_TRUE(find("Title"));
        EXPECT_TRUE(find("Car/Wheel"));
    }
    // Mended, it shows.
    edit("Menu.json", screen("Menu", R"({"name": "Mended"})"));
    EXPECT_TRUE(watch.check());
    EXPECT_TRUE(find("Mended"));
}

}  // namespace
