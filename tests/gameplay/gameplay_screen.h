// A small gameplay screen for the level-play tests: two vehicles, two levels
// per mode (the second numbered level has an enemy, the second chase level
// a finish and a respawner), the interface the controller drives, the nitro
// and trail components, cameras, an ad facade and a physics world whose
// contacts the test sets.
//
//   TEST_F(GameplayTest, Something) {
//       setup.mode = 1;
//       launch();             // loads the screen as a screen load does
//       seconds(2);
//       EXPECT_TRUE(shown("Canvas/FuelPanel"));
//   }
#pragma once

#include <string>
#include <vector>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "frontend/LoadScene.h"
#include "gameplay/CamTriggers.h"
#include "gameplay/DamageBar.h"
#include "gameplay/EnemyDamage.h"
#include "gameplay/GameController.h"
#include "gameplay/ParkourLevelComplete.h"
#include "gameplay/Respawner.h"
#include "gameplay/TrailsEffects.h"
#include "gameplay/nitro.h"
#include "platform/post_effect.h"
#include "platform/ui_widgets.h"
#include "tests/support/fixture.h"
#include "tests/support/gameplay_fakes.h"

// Counts the editor-wired level events.
class GameplayEventProbe : public Component {
public:
    int started = 0, completed = 0, failed = 0;
    void Started() { ++started; }
    void Completed() { ++completed; }
    void Failed() { ++failed; }
    static void declare(ClassDecl<GameplayEventProbe>& d) {
        d.method("Started", &GameplayEventProbe::Started)
            .method("Completed", &GameplayEventProbe::Completed)
            .method("Failed", &GameplayEventProbe::Failed);
    }
};

// What a test may vary before launch().
struct GameplaySetup {
    int mode = 1;               // stored under "Mode"; -1 leaves it absent
    int vehicle = 0;            // stored under "selectedPlayer"
    int currentLevel = 0;       // SaveData::CurrentLevel
    int currentChase = 0;       // SaveData::CurrentLevelParkour
    int minutes = 0, secs = 0;  // time limit of every level; 0:00 is untimed
    bool rewarded = true;
    int coinReward = 100;
    std::string objective = "Catch the thief";
    int playableLevels = 2;
    bool withAds = true;
    bool withRespawner = true;
    bool holdOnPanels = false;  // the objective, complete and failed panels hold the level, as shipped
};

class GameplayTest : public RuntimeTest {
protected:
    GameplaySetup setup;
    FakePhysics physics;

    void SetUp() override;

    // Registers the screen as "Gameplay" (and an empty "MainMenu"), stores
    // the mode and vehicle, and loads it.
    void launch();
    // A new test run inside a table of cases: fresh process state, an empty
    // store and log; `setup` stays as the case left it.
    void fresh() {
        TearDown();
        prefs = {};
        log.clear();
        SetUp();
    }

    GameController& gc() { return *GameController::instance; }
    nitro& boost() { return *nitro::instance; }
    SceneObject* find(const std::string& path) { return world().find(path); }
    bool shown(const std::string& path) {
        SceneObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    template <class T>
    T& at(const std::string& path) {
        SceneObject* o = find(path);
        EXPECT_NE(o, nullptr) << path;
        T* c = o ? o->getComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    std::string text(const std::string& path) { return at<Text>(path).text; }
    float fill(const std::string& path) { return at<Image>(path).fillAmount; }
    SceneObject& vehicleObject() { return *gc().players[static_cast<std::size_t>(gc().k)]; }
    FakeVehicle& vehicle() { return *vehicleObject().getComponent<FakeVehicle>(); }
    GameplayEventProbe& events() { return *world().findObjectOfType<GameplayEventProbe>(); }
    FakeAds* ads() { return world().findObjectOfType<FakeAds>(); }
    int coins() { return SaveData::instance->Coins(); }
    bool logged(const std::string& line) { return log.contains(line); }
    int countLog(const std::string& line) {
        int n = 0;
        for (auto& l : log.lines()) n += l.text == line;
        return n;
    }
    // Completes the level as the enemy or the finish does.
    void complete() { gc().levelCompleted(); }

private:
    bool build(engine::World& w, std::vector<engine::Object*>& roots);
};
