// The game in a real window under Xvfb (Mesa's software OpenGL): the main
// menu is drawn where the widget model puts it, and a synthesized click on
// its play button opens the garage. Skipped where xvfb-run is missing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "core/Keys.h"
#include "desktop/ad_overlay.h"
#include "engine/ui_layout.h"
#include "platform/scene_object.h"
#include "platform/texture.h"
#include "platform/ui_widgets.h"
#include "services/curl_web_fetch.h"
#include "services/log.h"
#include "services/sqlite_prefs.h"
#include "tools/headless_host.h"

namespace {

namespace fs = std::filesystem;
const std::string kContent = std::string(THROTTLE_SOURCE_DIR) + "/content";

bool xvfbAvailable() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Runs `throttle play` in a 1280 x 720 window on a private X server; returns
// its stdout. `onLine` hears each line as it comes, while the game runs.
// In the sanitizer build a report from the game fails the test. Its leak
// check is off there: the GL driver and D-Bus leave blocks behind in
// libraries unloaded before exit, which the checker can neither name nor
// be told to ignore; the headless tests check the game's own leaks.
std::string playInXvfb(const std::string& args, const fs::path& dir,
                       const std::function<void(const std::string&)>& onLine = {},
                       const std::string& content = kContent) {
    std::string cmd =
        "xvfb-run -a -s '-screen 0 1280x720x24' env SDL_AUDIODRIVER=dummy "
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" XDG_STATE_HOME='" +
        dir.string() + "' '" THROTTLE_BINARY "' play --content '" + content + "' --data-dir '" +
        (dir / "data").string() + "' --width 1280 --height 720 " + args + " 2>&1";
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return out;
    std::array<char, 512> buf;
    while (fgets(buf.data(), buf.size(), p.get())) {
        out += buf.data();
        if (onLine) onLine(buf.data());
    }
    for (const char* report : {"ERROR: AddressSanitizer", "runtime error:"}) {
        const std::size_t at = out.find(report);
        if (at != std::string::npos) ADD_FAILURE() << "the game under " << args << ":\n" << out.substr(at, 4000);
    }
    return out;
}

std::shared_ptr<const Texture> readPng(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    return bytes.empty() ? nullptr : services_impl::decodeImage(bytes, 8192, why);
}

std::array<int, 3> pixel(const Texture& t, float x, float y) {
    std::size_t i = (static_cast<std::size_t>(y) * t.width + static_cast<std::size_t>(x)) * 4;
    return {t.rgba[i], t.rgba[i + 1], t.rgba[i + 2]};
}

bool near(std::array<int, 3> px, Color c, int tolerance = 6) {
    int want[3] = {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                   static_cast<int>(c.b * 255 + 0.5f)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(px[i] - want[i]) > tolerance) return false;
    return true;
}

// The main menu as the widget model lays it out in a 1280 x 720 window for
// a new player, one second after it opened: the play button, its colour,
// and the close button of a dialog that opened over it by itself (the
// daily reward calendar), if one did.
struct MenuModel {
    engine::UiRect play, freeCoins;
    Color color;
    std::optional<engine::UiRect> dialogClose;
};
MenuModel mainMenuOfTheModel() {
    tools::HostOptions o;
    o.contentDirs = {kContent};
    o.console = tools::HostOptions::Console::Quiet;
    tools::HeadlessHost host(o);
    MenuModel m;
    EXPECT_TRUE(host.launch());
    for (int i = 0; i < 60 * 30 && host.runtime().screens().activeSceneName() != "MainMenu"; ++i) host.frame();
    host.run(1.0f);
    const engine::UiLayout layout({1280, 720});
    SceneObject* play = host.runtime().world().find("Canvas/Buttons/Play");
    if (!play) {
        ADD_FAILURE() << "no Canvas/Buttons/Play on the main menu";
        return m;
    }
    const Image* img = play->getComponent<Image>();
    m.play = layout.rectOf(*play);
    m.color = img ? img->color : Color{};
    if (SceneObject* coins = host.runtime().world().find("Canvas/Buttons/FreeCoins"))
        m.freeCoins = layout.rectOf(*coins);
    if (const SceneObject* on = layout.coveredBy(host.runtime().world(), *play)) {
        for (const SceneObject* o = on; o; o = o->parent())
            if (SceneObject* close = o->find("Box/Close")) {
                m.dialogClose = layout.rectOf(*close);
                break;
            }
        EXPECT_TRUE(m.dialogClose) << "the play button is covered by " << on->name() << ", which has no close button";
    }
    return m;
}

// The click that closes a dialog over the menu at one second, on a point
// clear of the play button (the pointer stays there, and a hovered button looks lighter).
std::string click(float after, Vector2 at) {
    return " --click-after " + std::to_string(after) + " " + std::to_string(at.x) + " " + std::to_string(at.y);
}
std::string closeDialog(const MenuModel& m) {
    if (!m.dialogClose) return "";
    const engine::UiRect r = *m.dialogClose;
    for (Vector2 c : {r.centre(), Vector2{r.centre().x, r.y + r.height - 3}, Vector2{r.x + 3, r.centre().y},
                      Vector2{r.x + r.width - 3, r.centre().y}})
        if (!m.play.contains(c)) return click(1, c);
    ADD_FAILURE() << "the dialog's close button lies within the play button";
    return "";
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfbAvailable()) GTEST_SKIP() << "xvfb-run is not installed";
        dir = fs::temp_directory_path() / ("throttle-window-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(WindowTest, TheMainMenuIsDrawnAndItsPlayButtonIsWhereTheWidgetModelSays) {
    MenuModel model = mainMenuOfTheModel();
    ASSERT_GT(model.play.width, 20);
    std::string out = playInXvfb(
        "--from-screen MainMenu" + closeDialog(model) + " --screenshot-after 2.5 '" + (dir / "menu.png").string() + "'",
        dir);
    auto shot = readPng(dir / "menu.png");
    ASSERT_TRUE(shot) << out;
    ASSERT_EQ(shot->width, 1280);
    ASSERT_EQ(shot->height, 720);

    std::set<int> colours;
    for (int y = 0; y < 720; y += 8)
        for (int x = 0; x < 1280; x += 8) {
            auto p = pixel(*shot, x, y);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 20u) << "the frame is not blank";

    // Inside the rectangle (clear of the rounded corners and the label) the button's own colour;
    // just outside it, something else.
    const engine::UiRect r = model.play;
    for (Vector2 in : {Vector2{r.x + 14, r.y + 14}, Vector2{r.x + r.width - 14, r.y + r.height - 14},
                       Vector2{r.x + 14, r.y + r.height / 2}, Vector2{r.x + r.width - 14, r.y + r.height / 2}})
        EXPECT_TRUE(near(pixel(*shot, in.x, in.y), model.color)) << "inside at " << in.x << "," << in.y;
    for (Vector2 out2 : {Vector2{r.x - 6, r.y + r.height / 2}, Vector2{r.x + r.width + 6, r.y + r.height / 2},
                         Vector2{r.x + r.width / 2, r.y + r.height + 6}})
        EXPECT_FALSE(near(pixel(*shot, out2.x, out2.y), model.color)) << "outside at " << out2.x << "," << out2.y;
}

TEST_F(WindowTest, AClickOnPlayOpensTheGarage) {
    MenuModel model = mainMenuOfTheModel();
    Vector2 c = model.play.centre();
    std::string out = playInXvfb("--from-screen MainMenu --print-screens" + closeDialog(model) + " --click-after 2 " +
                                     std::to_string(c.x) + " " + std::to_string(c.y) + " --screenshot-after 4 '" +
                                     (dir / "garage.png").string() + "'",
                                 dir);
    EXPECT_NE(out.find("throttle: screen MainMenu"), std::string::npos) << out;
    EXPECT_NE(out.find("throttle: screen PlayerSelection"), std::string::npos) << out;
    auto shot = readPng(dir / "garage.png");
    ASSERT_TRUE(shot) << out;
    EXPECT_FALSE(near(pixel(*shot, c.x, c.y - model.play.height / 2 + 14), model.color))
        << "the menu's play button is gone";
}

TEST_F(WindowTest, ARewardedVideoPaysOnlyWhenThePlayerWatchesItToTheEnd) {
    MenuModel model = mainMenuOfTheModel();
    ASSERT_GT(model.freeCoins.width, 20);
    const Vector2 close = desktop::AdOverlay().closeRect({1280, 720}).centre();
    struct Case {
        double watched;
        int coins;
    };
    for (const Case& c :
         {Case{desktop::AdOverlay::kRewardedSeconds - 3, 0}, Case{desktop::AdOverlay::kRewardedSeconds + 1.5, 200}}) {
        SCOPED_TRACE(testing::Message() << "closed after " << c.watched << " s");
        fs::remove_all(dir / "data");
        const double shown = 2, closed = shown + c.watched;
        std::string out =
            playInXvfb("--from-screen MainMenu" + closeDialog(model) + click(shown, model.freeCoins.centre()) +
                           click(static_cast<float>(closed), close) + " --screenshot-after " +
                           std::to_string(closed + 1.5) + " '" + (dir / "after.png").string() + "'",
                       dir);
        ASSERT_TRUE(fs::exists(dir / "after.png")) << out;
        services_impl::Log log;
        auto store = services_impl::SqlitePrefs::open((dir / "data").string(), log);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getInt(Keys::coins), c.coins) << out;
    }
}

// The bot drives the first level in the window: the world is drawn lit
// and shaded, with the sky above and the ground below, on every quality level.
TEST_F(WindowTest, ADrivenLevelIsDrawnWithSkyAboveAndGroundBelow) {
    for (const char* graphics : {"high", "low"}) {
        SCOPED_TRACE(graphics);
        const fs::path file = dir / (std::string("level-") + graphics + ".png");
        std::string out =
            playInXvfb(std::string("--autoplay --graphics ") + graphics +
                           " --from-screen Gameplay --print-screens --screenshot-after 5 '" + file.string() + "'",
                       dir);
        EXPECT_NE(out.find("throttle: screen Gameplay"), std::string::npos) << out;
        auto shot = readPng(file);
        ASSERT_TRUE(shot) << out;
        std::set<int> colours;
        for (int y = 0; y < 720; y += 6)
            for (int x = 0; x < 1280; x += 6) {
                auto p = pixel(*shot, x, y);
                colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
            }
        EXPECT_GT(colours.size(), 200u) << "a lit, shaded world has many colours";
        // The sky's band above the horizon is blue or pale, the lower third
        // ground wherever the car, the HUD's pedals and a passing van leave it in view.
        int skyLike = 0, grassLike = 0, skySeen = 0, groundSeen = 0;
        for (int x = 20; x < 1260; x += 20) {
            auto s = pixel(*shot, x, 150);
            skyLike += s[2] >= s[1] - 10 && s[2] > s[0];
            ++skySeen;
            for (int y = 500; y < 720; y += 20) {
                auto g = pixel(*shot, x, y);
                // Grass, or the grey of a road or a pavement (a level may start on a street).
                const bool grass = g[1] > g[2] + 20 && g[1] > g[0];
                const bool paved = std::abs(g[0] - g[1]) < 18 && std::abs(g[1] - g[2]) < 18 && g[0] > 70 && g[0] < 215;
                grassLike += grass || paved;
                ++groundSeen;
            }
        }
        EXPECT_GT(skyLike, skySeen * 3 / 4) << "the sky above the horizon";
        EXPECT_GT(grassLike, groundSeen / 4) << "the ground of the first level, grass or road";
    }
}

// An author edits the menu's file while the window shows it: the watch loads
// it again; a broken edit is reported once, by file, and the window plays on.
TEST_F(WindowTest, WatchShowsAnEditOfTheScreenOnShowAndReportsABrokenOne) {
    const fs::path content = dir / "content";
    fs::copy(kContent, content, fs::copy_options::recursive);
    const fs::path menu = content / "MainMenu.json";
    std::string text;
    {
        std::ifstream in(menu);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string title = "\"text\": \"THROTTLE\"";
    ASSERT_NE(text.find(title), std::string::npos) << "the menu's title is not where this test edits it";
    auto rewrite = [&](const std::string& with) {
        std::string edited = text;
        edited.replace(edited.find(title), title.size(), with);
        std::ofstream(menu, std::ios::trunc) << edited;
    };
    const std::string shot = (dir / "menu.png").string();
    // Plays the menu with the watch on; the title is rewritten as soon as the menu shows.
    auto playEditing = [&](const std::string& with) {
        bool edited = false;
        std::string out = playInXvfb(
            "--start-screen MainMenu --print-screens --watch --screenshot-after 5 '" + shot + "'", dir,
            [&](const std::string& line) {
                if (line.find("throttle: screen MainMenu") == std::string::npos || edited) return;
                rewrite(with);
                edited = true;
            },
            content.string());
        EXPECT_TRUE(edited) << out;
        return out;
    };
    std::string out = playEditing("\"text\": \"EDITED\"");
    EXPECT_TRUE(fs::exists(shot)) << out;
    std::ifstream logFile(dir / "throttle" / "throttle.log");
    std::stringstream log;
    log << logFile.rdbuf();
    EXPECT_NE(log.str().find(menu.string() + " changed: the screen MainMenu loaded again"), std::string::npos)
        << log.str();

    out = playEditing("\"text\": THROTTLE");
    const std::string error = menu.string() + ": invalid JSON";
    ASSERT_NE(out.find(error), std::string::npos) << out;
    EXPECT_EQ(out.find(error), out.rfind(error)) << "reported more than once: " << out;
    EXPECT_NE(out.find("throttle: saved " + shot), std::string::npos) << "the window played on: " << out;
}

TEST_F(WindowTest, LevelOptionOpensTheWindowInThatLevelOrSaysThereIsNone) {
    std::string out =
        playInXvfb("--level chase 2 --print-screens --screenshot-after 2 '" + (dir / "level.png").string() + "'", dir);
    EXPECT_NE(out.find("throttle: screen Gameplay"), std::string::npos) << out;
    EXPECT_EQ(out.find("throttle: screen MainMenu"), std::string::npos) << "straight in, past the menus: " << out;
    ASSERT_TRUE(fs::exists(dir / "level.png")) << out;
    {
        services_impl::Log log;
        auto store = services_impl::SqlitePrefs::open((dir / "data").string(), log);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getInt(Keys::Mode), 2);
        EXPECT_EQ(store->getInt(Keys::playMode), 2);
    }
    out = playInXvfb("--level takedown 11", dir);
    EXPECT_NE(out.find("play: there is no takedown 11: the game has 10 takedown levels"), std::string::npos) << out;
}

}  // namespace

namespace {

// A see-through box behind a wall and one beside it, in a screen of its
// own: the wall hides the first whatever the passes before the blended one
// left of the depth state, and the second shows the blending happened.
TEST_F(WindowTest, ABlendedMaterialBehindAWallIsHiddenAndBesideItShows) {
    const fs::path content = dir / "content";
    fs::copy(kContent, content, fs::copy_options::recursive);
    std::ofstream(content / "BlendTest.json") << R"({
  "screen": "BlendTest",
  "objects": [
    {"name": "Camera", "position": [0, 0, -10], "components": [
      {"type": "Camera", "fieldOfView": 60, "depth": 5, "clearColor": "#202020"}]},
    {"name": "Sun", "rotation": [50, 30, 0], "components": [
      {"type": "Light", "color": "#FFFFFF", "intensity": 1, "ambient": "#808080"}]},
    {"name": "Wall", "position": [-3, 0, 0], "scale": [6, 12, 0.5], "components": [
      {"type": "MeshRenderer", "mesh": "Box", "color": "#3060FF"}]},
    {"name": "HiddenGlass", "position": [-3, 0, 6], "scale": [3, 3, 3], "components": [
      {"type": "MeshRenderer", "mesh": "Box", "color": "#FF0000C0"}]},
    {"name": "ShownGlass", "position": [3, 0, 6], "scale": [3, 3, 3], "components": [
      {"type": "MeshRenderer", "mesh": "Box", "color": "#FF0000C0"}]}
  ]
})";
    for (const char* graphics : {"high", "low"}) {
        SCOPED_TRACE(graphics);
        const fs::path file = dir / (std::string("blend-") + graphics + ".png");
        const std::string out = playInXvfb(std::string("--start-screen BlendTest --graphics ") + graphics +
                                               " --screenshot-after 1 '" + file.string() + "'",
                                           dir, {}, content.string());
        auto shot = readPng(file);
        ASSERT_TRUE(shot) << out;
        // The boxes' centres: 16 m ahead, 3 m either side of the view's middle.
        const float half = 3.0f / (16.0f * std::tan(30.0f * 3.14159265f / 180)) * 360;
        const auto behind = pixel(*shot, 640 - half, 360), beside = pixel(*shot, 640 + half, 360);
        EXPECT_GT(behind[2], behind[0] + 40)
            << "the wall's blue, not the glass's red: " << behind[0] << "," << behind[1] << "," << behind[2];
        EXPECT_GT(beside[0], beside[2] + 40)
            << "the glass is drawn where nothing hides it: " << beside[0] << "," << beside[1] << "," << beside[2];
    }
}

// A replay's ghost car or a wall the camera looks through: a model drawn
// below full opacity shows what is behind it, the same model solid hides it.
TEST_F(WindowTest, AModelBelowFullOpacityShowsWhatIsBehindIt) {
    const fs::path content = dir / "content";
    fs::copy(kContent, content, fs::copy_options::recursive);
    std::ofstream(content / "GhostTest.json") << R"({
  "screen": "GhostTest",
  "objects": [
    {"name": "Camera", "position": [0, 0, -10], "components": [
      {"type": "Camera", "fieldOfView": 60, "depth": 5, "clearColor": "#202020"}]},
    {"name": "Sun", "rotation": [50, 30, 0], "components": [
      {"type": "Light", "color": "#FFFFFF", "intensity": 1, "ambient": "#808080"}]},
    {"name": "Backdrop", "position": [0, 0, 14], "scale": [40, 20, 0.5], "components": [
      {"type": "MeshRenderer", "mesh": "Box", "color": "#FF0000"}]},
    {"name": "Solid", "position": [-5, -0.5, 4], "scale": [2, 2, 2], "components": [
      {"type": "ModelRenderer", "model": "models/world/barrier_concrete.glb"}]},
    {"name": "Ghost", "position": [5, -0.5, 4], "scale": [2, 2, 2], "components": [
      {"type": "ModelRenderer", "model": "models/world/barrier_concrete.glb", "opacity": 0.3}]}
  ]
})";
    for (const char* graphics : {"high", "low"}) {
        SCOPED_TRACE(graphics);
        const fs::path file = dir / (std::string("ghost-") + graphics + ".png");
        const std::string out = playInXvfb(std::string("--start-screen GhostTest --graphics ") + graphics +
                                               " --screenshot-after 1 '" + file.string() + "'",
                                           dir, {}, content.string());
        auto shot = readPng(file);
        ASSERT_TRUE(shot) << out;
        // The barriers' bodies: 14 m ahead, 5 m either side, a little below the middle.
        const float half = 5.0f / (14.0f * std::tan(30.0f * 3.14159265f / 180)) * 360;
        const auto solid = pixel(*shot, 640 - half, 365), ghost = pixel(*shot, 640 + half, 365);
        EXPECT_LT(solid[0], solid[2] + 40)
            << "the solid barrier's pale concrete: " << solid[0] << "," << solid[1] << "," << solid[2];
        EXPECT_GT(ghost[0], ghost[2] + 60)
            << "the backdrop's red through the ghost: " << ghost[0] << "," << ghost[1] << "," << ghost[2];
        EXPECT_GT(ghost[2], 30) << "but tinted by the ghost's concrete: " << ghost[0] << "," << ghost[1] << ","
                                << ghost[2];
    }
}

}  // namespace
