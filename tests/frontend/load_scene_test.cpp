/*
 * Drives a loading panel with a load whose progress the test sets by hand, and checks its fill
 * bar, its activation gate, and when and how often it asks for a screen. Most tests swap the fake
 * loader into the services, build a panel, start the world, then alternate between changing the
 * fake's fields and running frames. The last test keeps the runtime's own loader and restarts a
 * registered screen.
 */
#include "frontend/LoadScene.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "tests/support/fixture.h"

namespace {

// An asynchronous load whose progress the test sets.
struct FakeLoad final : AsyncOperation {
    float p = 0;
    bool done = false;
    // Starts open, so a closed gate seen later proves that the component closed it.
    bool allow = true;
    float progress() const override { return p; }
    bool isDone() const override { return done; }
    bool allowSceneActivation() const override { return allow; }
    void setAllowSceneActivation(bool a) override { allow = a; }
};

struct FakeLoader final : SceneLoader {
    std::vector<std::string> asyncNames;
    // Shared with the component, which lets a test change the load after handing it out.
    std::shared_ptr<FakeLoad> last;
    float startProgress = 0;
    void loadScene(std::string_view) override {}
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name) override {
        asyncNames.emplace_back(name);
        last = std::make_shared<FakeLoad>();
        // Set before the load is returned, so the component's first step already sees this
        // progress.
        last->p = startProgress;
        return last;
    }
    std::string activeSceneName() const override { return "Gameplay"; }
};

class LoadSceneTest : public RuntimeTest {
protected:
    FakeLoader loader;
    Image* bar = nullptr;

    void useFakeLoader() {
        // Starts from the installed services and replaces the loader alone; the rest stay as the
        // fixture set them up.
        Services s = services();
        s.loader = &loader;
        installServices(s);
    }
    engine::Object* panel(bool withBar, bool active = true) {
        auto* p = object("Loading", nullptr, active);
        auto* ls = add<LoadScene>(p);
        if (withBar) {
            bar = add<Image>(object("Bar", p));
            // No case expects a fill of 0.25, so a bar that was left untouched fails the
            // comparison.
            bar->fillAmount = 0.25f;
            ls->loadingslider = bar;
        }
        return p;
    }
};

// The expected fill is progress / 0.9, held between 0 and 1: 0.45 gives 0.5, while 1.0 would give
// 1.11 and is held at 1. The gate opens at 0.9 and is still closed at 0.899.
struct BarCase {
    float progress;
    float fill;
    bool gateOpen;
};

// GoogleTest finds this by overload and prints the progress instead of the raw bytes of the
// struct.
void PrintTo(const BarCase& c, std::ostream* os) { *os << "progress " << c.progress; }

class LoadSceneBarTest : public LoadSceneTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(LoadSceneBarTest, FillsToProgressOverReadyAndOpensTheGateInTheSameStep) {
    useFakeLoader();
    loader.startProgress = GetParam().progress;
    panel(true);
    LoadScene::SceneName = "LevelSelection";
    start();
    frames(1);  // the first step runs at the component's start
    ASSERT_EQ(loader.asyncNames, std::vector<std::string>{"LevelSelection"});
    EXPECT_FLOAT_EQ(bar->fillAmount, GetParam().fill);
    EXPECT_EQ(loader.last->allow, GetParam().gateOpen);
}

INSTANTIATE_TEST_SUITE_P(Progress, LoadSceneBarTest,
                         ::testing::Values(BarCase{0, 0, false}, BarCase{-0.2f, 0, false}, BarCase{0.45f, 0.5f, false},
                                           BarCase{0.899f, 0.899f / 0.9f, false}, BarCase{0.9f, 1, true},
                                           BarCase{1.0f, 1, true}));

TEST_F(LoadSceneTest, FollowsProgressFrameByFrameAndEndsWhenDone) {
    useFakeLoader();
    panel(true);
    start();
    frames(1);
    EXPECT_FALSE(loader.last->allow) << "the gate closes in the first step";
    loader.last->p = 0.45f;
    frames(1);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
    loader.last->done = true;
    // Were progress still read, the bar would drop to 0.3 / 0.9 = 0.33.
    loader.last->p = 0.3f;
    frames(2);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f) << "a finished load is read no further";
}

TEST_F(LoadSceneTest, ShowingThePanelTwiceStartsOneLoad) {
    useFakeLoader();
    auto* p = panel(true, false);
    start();
    p->setActive(true);
    frames(2);
    // The load has not finished at this point, so the second showing meets one that is still
    // running.
    p->setActive(false);
    p->setActive(true);
    frames(2);
    EXPECT_EQ(loader.asyncNames.size(), 1u);
}

TEST_F(LoadSceneTest, ReadsTheNameOnlyAfterTheShowingHandler) {
    useFakeLoader();
    auto* p = panel(false, false);
    start();
    // A handler shows the panel first and names the target after.
    p->setActive(true);
    // The load must begin in the next frame, not inside setActive(), or this name would come too
    // late.
    LoadScene::SceneName = "PlayerSelection";
    frames(1);
    EXPECT_EQ(loader.asyncNames, std::vector<std::string>{"PlayerSelection"});
}

TEST_F(LoadSceneTest, PanelWithoutABarLoadsAndARestartRebuildsTheActiveScreen) {
    int builds = 0;
    rt->screens().registerScreen("Gameplay", [&](engine::World& w, std::vector<engine::Object*>& roots, std::string&) {
        ++builds;
        engine::Object* o = w.buildObject("Loading", nullptr);
        // Built hidden, so neither the launch nor the rebuild starts a load by itself; the test
        // shows the panel once.
        w.setBuiltActive(*o, false);
        o->attach(std::make_unique<LoadScene>());
        roots.push_back(o);
        return true;
    });
    ASSERT_TRUE(rt->launch("Gameplay"));
    frames(1);
    world().find("Loading")->setActive(true);
    LoadScene::SceneName = services().loader->activeSceneName();
    for (int i = 0; i < 10; ++i) {
        frames(1);
        auto* ls = world().find("Loading")->getComponent<LoadScene>();
        fprintf(stderr, "frame %d builds %d op %p log %zu\n", i, builds, (void*)ls->asyncLoad.get(),
                log.lines().size());
    }
    for (auto& l : log.lines()) fprintf(stderr, "log: %s\n", l.text.c_str());
    // One build comes from the launch and one from the restart. A third would mean that the
    // rebuilt panel had started loading again.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(rt->screens().activeSceneName(), "Gameplay");
    EXPECT_FALSE(world().find("Loading")->activeSelf()) << "the screen starts afresh from its data";
}

}  // namespace
