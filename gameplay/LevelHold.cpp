#include "gameplay/LevelHold.h"

#include "ads/Handler.h"
#include "ads/LoadingAds.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelPlay.h"
#include "gameplay/PanelControler.h"
#include "platform/game_clock.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/vehicle_controller.h"

namespace {
// Time-stopping holds up now; time runs again when the last one goes.
int timeHolds = 0;
// The progress panel's own pace: its dismiss button after 1.5 s, its bar full after 10 s.
constexpr float kOfferAfter = 1.5f;
constexpr float kFillPerSecond = 0.1f;

// An ad moment's overlay is up: its steps (and the pause or screen they lead
// to) run on game time, so the hold lets time run until they are done. The
// car has no input meanwhile, and the clock's next tick is a second away.
// An overlay whose moment is over and that only waits to be hidden (the one
// that brought this screen in) is hidden at once: then the level holds from
// its first frame, however it was reached, and a replay of it holds alike.
bool adMomentUp() {
    Handler* h = Handler::find();
    SceneObject* overlay = h ? h->Loading.get() : nullptr;
    if (!overlay || !overlay->activeInHierarchy()) return false;
    LoadingAds* moment = overlay->getComponent<LoadingAds>();
    if (moment && moment->isInvoking("DisableLoading") && !moment->isInvoking("ShowInt") &&
        !moment->isInvoking("ShowNextScreen")) {
        moment->cancelInvoke("DisableLoading");
        moment->DisableLoading();
        return false;
    }
    return true;
}

void holdTime() {
    GameClock& clock = *services().clock;
    const float wanted = adMomentUp() ? 1.0f : 0.0f;
    if (clock.timeScale() != wanted) clock.setTimeScale(wanted);
}
}  // namespace

THROTTLE_ON_RESET(LevelHold) { timeHolds = 0; }

bool LevelHold::holdingTime() { return timeHolds > 0; }

void LevelHold::onEnable() {
    shownFor_ = 0;
    panelOffered_ = false;
    // Only a level holds: the same panel in a screen without a driven car is just a panel.
    if (!GameController::instance.get()) return;
    if (VehicleController* car = playerVehicleController()) {
        car->setInputs(0, 0, 0);
        car_ = Ref<VehicleController>(car);
    }
    if (stopTime && !stopping_) {
        stopping_ = true;
        ++timeHolds;
        holdTime();
    }
}

void LevelHold::onFrame() {
    if (!stopping_) return;
    holdTime();
    keepPanelTimers(services().clock->unscaledDeltaTime());
}

void LevelHold::keepPanelTimers(float realSeconds) {
    // The panel's timers run in game time, which stands still under this
    // hold: its bar and its dismiss button go by the player's clock instead.
    PanelControler* panel = getComponent<PanelControler>();
    if (!panel) return;
    shownFor_ += realSeconds;
    if (Image* fill = panel->fILLER.get()) fill->setFillAmount(fill->fillAmount + realSeconds * kFillPerSecond);
    if (!panelOffered_ && shownFor_ >= kOfferAfter) {
        panelOffered_ = true;
        panel->NoACTIVE();
    }
}

void LevelHold::onDisable() {
    if (VehicleController* car = car_.get()) car->clearInputs();
    car_.reset();
    if (!stopping_) return;
    stopping_ = false;
    if (--timeHolds > 0) return;
    // A pause opened over the panel keeps the game stopped until its resume.
    GameController* gc = GameController::instance.get();
    if (gc && isShown(gc->Game_Elements.PauseMenu)) return;
    services().clock->setTimeScale(1);
}

void LevelHold::declare(ClassDecl<LevelHold>& d) { d.field("stopTime", &LevelHold::stopTime); }

THROTTLE_COMPONENT(LevelHold)
