/*
 * Builds a whole gameplay screen in code and loads it through the runtime's screen switch, so
 * tests drive the game's own controller against fake vehicles, bodies, cameras and ads. launch()
 * registers the screens, stores the choices from `setup` in the preferences and SaveData, then
 * switches, and build() makes the object tree and wires the controller's fields. Since `setup` is
 * read during launch(), changes made afterwards have no effect on that screen. Tests look objects
 * up by path, so the names and parents chosen here are part of what they depend on.
 */
#include "tests/gameplay/gameplay_screen.h"

#include "ads/LoadingAds.h"
#include "gameplay/LevelHold.h"

THROTTLE_COMPONENT(GameplayEventProbe)

namespace {

// Ownership of the new component passes to the object, so callers hold only a borrowed pointer.
// The cast relies on attach() returning the component it was given.
template <class T>
T* attach(engine::Object* o) {
    return static_cast<T*>(o->attach(std::make_unique<T>()));
}

// The method is named by text, so it must match a name the target's class declares, as
// GameplayEventProbe does for Started, Completed and Failed.
SceneEvent::Call call(Component* target, const char* method) { return {Ref<Component>(target), method, {}, false}; }
}  // namespace

// The physics fake is a fixture member passed by address, so when fresh() runs this again the same
// object is handed over.
void GameplayTest::SetUp() {
    RuntimeTest::SetUp();
    rt->setPhysics(&physics);
}

void GameplayTest::launch() {
    rt->screens().registerScreen("Gameplay", [this](engine::World& w, std::vector<engine::Object*>& roots,
                                                    std::string&) { return build(w, roots); });
    rt->screens().registerScreen("MainMenu", [](engine::World& w, std::vector<engine::Object*>& roots, std::string&) {
        roots.push_back(w.buildObject("Menu", nullptr));
        return true;
    });
    // Skipping the write, instead of storing -1, lets a test see how the game behaves with no
    // stored mode.
    if (setup.mode >= 0) prefs.setInt(Keys::Mode, setup.mode);
    prefs.setInt(Keys::selectedPlayer, setup.vehicle);
    // Both indices are written whatever the mode, and before the switch, so they are in place when
    // the controller starts. They count from 0: currentLevel 1 is Level1, the one with the enemy.
    SaveData::instance->CurrentLevel = setup.currentLevel;
    SaveData::instance->CurrentLevelParkour = setup.currentChase;
    // A failed ASSERT returns from launch() only; the calling test carries on after it.
    ASSERT_TRUE(rt->screens().switchTo("Gameplay"));
    frames(1);
}

bool GameplayTest::build(engine::World& w, std::vector<engine::Object*>& roots) {
    // Only parentless objects go into roots; the others are reached through their parent.
    auto make = [&](const std::string& name, engine::Object* parent, bool active = true) {
        engine::Object* o = w.buildObject(name, parent);
        w.setBuiltActive(*o, active);
        if (!parent) roots.push_back(o);
        return o;
    };

    auto* controllerObject = make("Controller", nullptr);
    auto* gcc = attach<GameController>(controllerObject);
    auto* probe = attach<GameplayEventProbe>(controllerObject);
    gcc->LevelStartEvent.add(call(probe, "Started"));
    gcc->LevelCompleteEvent.add(call(probe, "Completed"));
    gcc->LevelFailedEvent.add(call(probe, "Failed"));
    // One setup value feeds both modes. It is independent of the two levels built per mode below,
    // so a test can make fewer playable than exist.
    gcc->playableLevels = setup.playableLevels;
    gcc->ParkourPlayableLevels = setup.playableLevels;

    if (setup.withAds) {
        auto* adsObject = make("Ads", nullptr);
        auto* fake = attach<FakeAds>(adsObject);
        auto* overlay = make("Overlay", adsObject, false);
        attach<LoadingAds>(overlay)->handler = fake;
        fake->Loading = overlay;
    }

    gcc->Environment = make("Environment", nullptr, false);

    auto* vehicles = make("Vehicles", nullptr);
    // Both cars start inactive, and their order here is the index that vehicleObject() uses
    // through the controller's k.
    for (int i = 0; i < 2; ++i) {
        auto* car = make("Car" + std::to_string(i), vehicles, false);
        car->setTag("Player");
        attach<FakeVehicle>(car);
        attach<FakeBody>(car);
        gcc->players.emplace_back(car);
    }

    auto* levelsRoot = make("Levels", nullptr);
    // Returns the content object beside the data so that callers can hang enemies, triggers or a
    // finish under it. Each level gets its own spawn x (10, 20, 30, 40), so a car's position tells
    // which level placed it.
    auto level = [&](const std::string& name, float x) {
        Level_Data d;
        auto* content = make(name, levelsRoot, false);
        auto* spawn = make("Spawn", content);
        spawn->setPosition({x, 0, 5});
        spawn->setRotation(Quaternion::euler(0, 90, 0));
        d.LevelObject = content;
        d.SpawnPoint = spawn;
        d.Objectives = setup.objective;
        d.isTimeBased = setup.minutes * 60 + setup.secs > 0;
        d.Minutes = setup.minutes;
        d.Seconds = setup.secs;
        d.isRewardBase = setup.rewarded;
        d.coinReward = setup.coinReward;
        d.gemReward = 5;
        return std::pair{d, content};
    };
    auto [level0, level0Object] = level("Level0", 10);
    auto [level1, level1Object] = level("Level1", 20);
    // The contact volume is a child of the enemy's body, as content authors place it.
    auto* enemy = make("Enemy", level1Object);
    attach<FakeBody>(enemy);
    attach<EnemyDamage>(make("ContactZone", enemy));
    gcc->levels = {level0, level1};

    auto [chase0, chase0Object] = level("Chase0", 30);
    auto [chase1, chase1Object] = level("Chase1", 40);
    if (setup.withRespawner) {
        // The point differs from Chase0's spawn in both place and heading, (33, 1, 7) at 180
        // degrees against (30, 0, 5) at 90, so a respawn can't be mistaken for a level start.
        auto* respawn = make("Respawn", chase0Object);
        auto* point = make("Point", respawn);
        point->setPosition({33, 1, 7});
        point->setRotation(Quaternion::euler(0, 180, 0));
        attach<Respawner>(respawn)->Sp = point;
    }
    auto* camTrigger = make("CamTrigger", chase0Object);
    auto* camSwitch = attach<CamTriggers>(camTrigger);
    auto* finish = make("Finish", chase1Object);
    auto* finishRule = attach<ParkourLevelComplete>(finish);
    auto animator = [&](const std::string& name, engine::Object* parent) {
        auto* a = attach<FakeAnimator>(make(name, parent));
        // Built disabled, so finding one enabled shows that something switched it on.
        a->setEnabled(false);
        return a;
    };
    finishRule->Door = animator("Door", finish);
    finishRule->Door1 = animator("Door1", finish);
    finishRule->HeliAnimator = animator("Heli", finish);
    gcc->ParkourLevels = {chase0, chase1};

    auto* cameras = make("Cameras", nullptr);
    auto* mainCamera = make("Main", cameras);
    attach<PostProcessEffect>(mainCamera)->setEnabled(false);
    auto* vehicleCam = make("VehicleCam", cameras);
    auto* followCamera = attach<FakeCamera>(vehicleCam);
    auto* camStatic = make("CamStatic", cameras, false);
    // The trigger and the finish were made with their levels; their camera fields can be filled
    // only now that the cameras exist.
    camSwitch->VehicleCam = vehicleCam;
    camSwitch->CamStatic = camStatic;
    finishRule->HeliCam = make("HeliCam", cameras, false);
    auto* wind = make("Wind", cameras, false);

    auto* trailsObject = make("Trails", nullptr);
    auto* trails = attach<TrailsEffects>(trailsObject);
    trails->NOS = make("NOS", trailsObject, false);
    trails->TRAILS = make("TRAILS", trailsObject, false);
    trails->Car = make("CarBody", trailsObject);

    auto* canvas = make("Canvas", nullptr);
    auto image = [&](const std::string& name, engine::Object* parent = nullptr) {
        return attach<Image>(make(name, parent ? parent : canvas));
    };
    auto textOn = [&](const std::string& name, engine::Object* parent, bool active = true) {
        return attach<Text>(make(name, parent, active));
    };
    gcc->FuelFill = image("Fuel");
    gcc->SpeedoMeter = image("Speedo");
    gcc->FuelPanel = make("FuelPanel", canvas, false);
    gcc->RepairPanel = make("RepairPanel", canvas, false);
    gcc->RespawnBtn = make("RespawnBtn", canvas);
    gcc->MoneyText = make("Money", canvas, false);
    gcc->Confeties = attach<UIParticle>(make("Confetti", canvas));
    for (int i = 0; i < 3; ++i) gcc->Glow.emplace_back(make("Glow" + std::to_string(i), canvas));

    Game_Dialogues& g = gcc->Game_Elements;
    auto* timer = make("Timer", canvas);
    g.Timer = timer;
    g.Timer_txt = textOn("Text", timer);
    auto* objective = make("Objective", canvas, false);
    g.objectivePanel = objective;
    g.objectiveText = textOn("Text", objective);
    g.levelCompleteText = make("CompleteBanner", canvas, false);
    auto* complete = make("LevelComplete", canvas, false);
    g.LevelComplete = complete;
    g.levelCompleteReward = textOn("Reward", complete);
    // Active itself but under an inactive panel, so shown() reports it hidden until the panel
    // opens.
    g.gameCompleteRewardCoinsObj = make("RewardCoins", complete);
    g.doubleRewardBtn = make("Double", complete);
    g.levelFailedText = make("FailedBanner", canvas, false);
    auto* failedPanel = make("LevelFailed", canvas, false);
    g.LevelFailed = failedPanel;
    g.PauseMenu = make("PauseMenu", canvas, false);
    auto* loading = make("Loading", canvas, false);
    attach<LoadScene>(loading);
    g.LoadingScreen = loading;

    auto* enemyHealthObject = make("EnemyHealth", canvas);
    attach<DamageBar>(enemyHealthObject)->_My_Fill = attach<Image>(enemyHealthObject);

    auto* nitroObject = make("Nitro", nullptr);
    auto* n = attach<nitro>(nitroObject);
    n->maincam = mainCamera;
    n->nos = attach<Button>(make("Nos", canvas));
    n->adbtn = make("NosAd", canvas, false);
    n->windeffect = wind;
    n->cam = followCamera;
    n->nosvalue = textOn("NosValue", canvas);
    n->DamageFill = image("Health");
    n->MoneyText = make("RepairMoney", canvas, false);
    // Only the objective keeps the default stopTime and freezes the clock; the end panels hold the
    // controls while time runs on.
    if (setup.holdOnPanels) {
        attach<LevelHold>(objective);
        attach<LevelHold>(complete)->stopTime = false;
        attach<LevelHold>(failedPanel)->stopTime = false;
    }
    return true;
}
