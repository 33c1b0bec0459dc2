/*
 * Runs the garage, where the player browses vehicles, unlocks them and starts the game with one.
 * The shared state is current, an index into Players: browsing changes it through showAt, and
 * GetPlayerInfo then redraws models, offers and buttons from it. Ownership lives in the
 * preferences store and Locked is derived from it, so an unlock writes the store first and redraws
 * after. Starting runs from PlayLevel through an interstitial to Play, which saves the choice and
 * starts the LevelStart task. Each frame only eases the bars and the camera towards their targets.
 */
#include "frontend/PlayerSelection.h"

#include <string>

#include "ads/Handler.h"
#include "core/Keys.h"
#include "core/SaveData.h"
#include "frontend/Customization.h"
#include "frontend/LoadScene.h"
#include "frontend/ScreenHelpers.h"
#include "frontend/SoundManager.h"
#include "platform/audio_out.h"
#include "platform/game_clock.h"
#include "platform/math.h"
#include "platform/prefs_store.h"
#include "platform/process_state.h"

Ref<PlayerSelection> PlayerSelection::instance;

THROTTLE_ON_RESET(PlayerSelection) { PlayerSelection::instance.reset(); }

namespace {
// Index `i` brought into 0..n-1 by wrapping around either end.
int wrapped(int i, int n) { return ((i % n) + n) % n; }

// Covers the fraction t of the distance that is left: from 0.2 towards 0.8 with t = 0.3, the bar
// moves to 0.38. Repeated each frame, it slows as it nears the target.
void easeFill(const Ref<Image>& bar, float target, float t) {
    if (Image* img = bar.get()) img->setFillAmount(img->fillAmount + (target - img->fillAmount) * t);
}

// Anything stored other than the exact owned value counts as not owned.
bool owned(const PlayerAttributes& v) {
    return services().prefs->getString(Keys::UnlockedPlayer(v.playerID)) == Flags::ownedVehicle;
}
}  // namespace

void PlayerSelection::onCreate() {
    instance = this;
    setShown(Garage, true);
}

void PlayerSelection::onStart() {
    // Time and sound are set running again, whatever state the previous screen left them in.
    services().clock->setTimeScale(1);
    services().audio->setPaused(false);
    GetPlayerInfo();
    LoadAd();
}

void PlayerSelection::onFrame() {
    float scale = services().clock->timeScale();
    if (!Players.empty() && current >= 0 && current < static_cast<int>(Players.size())) {
        const PlayerAttributes& v = Players[static_cast<std::size_t>(current)];
        // The step is per frame and scaled by the time scale, not by the frame's length. At scale
        // 1 it is 0.3, and at 0 the bars stand still. The clamp stops a large scale from
        // overshooting: 4 would give 1.2.
        float t = mathf::clamp01(scale * 0.3f);
        easeFill(Selection_UI.Speed_Bar, static_cast<float>(v.Speed) / 100.0f, t);
        easeFill(Selection_UI.Handling_Bar, static_cast<float>(v.Health) / 100.0f, t);
        easeFill(Selection_UI.Acceleration_Bar, static_cast<float>(v.Acceleration) / 100.0f, t);
    }
    SceneObject* cam = mainCamera.get();
    SceneObject* rest = cameraDefaultPosition.get();
    // While defaultPosition is set, the camera closes half of the remaining distance each frame at
    // scale 1. Clearing it stops this pull, so the camera can stay somewhere else.
    if (defaultPosition && cam && rest) {
        float t = mathf::clamp01(scale * 0.5f);
        cam->setPosition(Vector3::lerp(cam->position(), rest->position(), t));
        cam->setRotation(Quaternion::nlerp(cam->rotation(), rest->rotation(), t));
    }
}

void PlayerSelection::showAt(int index) {
    if (Players.empty()) {
        logError("PlayerSelection: the garage has no vehicles");
        return;
    }
    // With five vehicles, Next from 4 asks for 5 and gets 0, and Previous from 0 asks for -1 and
    // gets 4. It is set before GetPlayerInfo, which draws whatever current names.
    current = wrapped(index, static_cast<int>(Players.size()));
    GetPlayerInfo();
    playClickSound();
}

void PlayerSelection::Next() { showAt(current + 1); }
void PlayerSelection::Previous() { showAt(current - 1); }
void PlayerSelection::PlayerSelect(int S) { showAt(S); }

// Redraws the whole garage from current and the store, and can be called at any time. Offers are
// set first by unlock type, then hidden again if the vehicle turns out to be unlocked.
void PlayerSelection::GetPlayerInfo() {
    if (Players.empty()) return;
    int n = static_cast<int>(Players.size());
    // An index set from outside may not fit the list. It is logged and wrapped before its first
    // use as a subscript; 7 in a list of five becomes 2.
    if (current < 0 || current >= n) {
        logError("PlayerSelection: current " + std::to_string(current) + " is outside the vehicle list of " +
                 std::to_string(n));
        current = wrapped(current, n);
    }
    for (int i = 0; i < n; ++i) setShown(Players[static_cast<std::size_t>(i)].PlayerObject, i == current);
    Customization::paintOnFirstShow(current);

    Selection_Elements& ui = Selection_UI;
    PlayerAttributes& v = Players[static_cast<std::size_t>(current)];
    // At most one offer survives. A vehicle flagged for coins and gems shows just the coin button,
    // and the video button needs both other flags to be off.
    bool coins = v.UnlockThroughCoins;
    bool gems = !coins && v.UnlockThroughGems;
    bool video = !coins && !gems && v.UnlockThroughWatchVideo;
    setShown(ui.BuyButton, coins);
    setShown(ui.buywithGems, gems);
    setShown(ui.buywithWatchVideo, video);
    if (Text* price = ui.playerPrice.get()) price->text = std::to_string(v.CoinsPrice);

    // Must run before Locked is read below, because it recomputes that field. v is a reference
    // into Players, so it sees the new value.
    checkPlayerPurchasing();

    if (v.Locked) {
        setShown(ui.PlayBtn, false);
        setShown(ui.priceObject, true);
        // The customisation button is left alone in both branches unless ifCustomization is set.
        if (ifCustomization) setShown(ui.customizedButton, false);
    } else {
        setShown(ui.PlayBtn, true);
        // Takes back the offer that was shown above for this vehicle's unlock type.
        setShown(ui.BuyButton, false);
        setShown(ui.buywithGems, false);
        setShown(ui.buywithWatchVideo, false);
        setShown(ui.priceObject, false);
        if (ifCustomization) setShown(ui.customizedButton, true);
    }
}

void PlayerSelection::checkPlayerPurchasing() {
    // Vehicle 0 is the free one: its lock and badge stay as the screen data set them.
    for (std::size_t i = 1; i < Players.size(); ++i) {
        bool isOwned = owned(Players[i]);
        Players[i].Locked = !isOwned;
        // The badge list may be shorter than the vehicle list; vehicles beyond its end still get
        // their lock state.
        if (i < Lock.size()) setShown(Lock[i], !isOwned);
    }
}

// The store is written before GetPlayerInfo, which derives Locked from it again; in the other
// order a newly bought vehicle would be drawn as locked. Clearing Locked by hand matters for
// vehicle 0, which that recomputation skips.
void PlayerSelection::unlock(PlayerAttributes& v) {
    services().prefs->setString(Keys::UnlockedPlayer(v.playerID), Flags::ownedVehicle);
    v.Locked = false;
    GetPlayerInfo();
    playClickSound();
}

// Pays in the currency whose button is on show, with coins before gems as in GetPlayerInfo.
// CoinsPrice is the amount in either case. A vehicle offered for neither is left as it is.
void PlayerSelection::buyPlayer() {
    PlayerAttributes* v = entryAt(Players, current, "PlayerSelection.buyPlayer");
    if (!v) return;
    SaveData& save = *SaveData::instance;
    if (v->UnlockThroughCoins) {
        // Too small a balance ends the purchase with nothing changed and no click. An exact match
        // is enough: 500 coins at a price of 500 leaves 0.
        if (save.Coins() < v->CoinsPrice) return;
        save.setCoins(save.Coins() - v->CoinsPrice);
    } else if (v->UnlockThroughGems) {
        if (save.Gems() < v->CoinsPrice) return;
        save.setGems(save.Gems() - v->CoinsPrice);
    } else {
        return;
    }
    unlock(*v);
}

void PlayerSelection::buyWithWatchVideo() {
    if (PlayerAttributes* v = entryAt(Players, current, "PlayerSelection.buyWithWatchVideo")) unlock(*v);
}

void PlayerSelection::WatchVideoUnlock() {
    Handler* h = Handler::find();
    if (!h || !entryAt(Players, current, "PlayerSelection.WatchVideoUnlock")) return;
    // The index is remembered because the reward arrives later through a callback, when current
    // may already name another vehicle.
    videoVehicle_ = current;
    h->ShowRewardedAdsBoth(RewardUserDelegate(this, &PlayerSelection::videoRewarded));
}

void PlayerSelection::videoRewarded() {
    PlayerAttributes* v = entryAt(Players, videoVehicle_, "PlayerSelection.WatchVideoUnlock");
    if (!v) return;
    // Cleared before the unlock, so one request opens one vehicle; a repeated callback would look
    // up -1 instead.
    videoVehicle_ = -1;
    unlock(*v);
}

void PlayerSelection::PlayLevel() {
    // Play is the continuation of the interstitial, so the level starts from that callback and not
    // from this method. Without a handler nothing starts.
    if (Handler* h = Handler::find()) h->ShowInt_MainMenu(AfterLoading(this, &PlayerSelection::Play), false);
}

void PlayerSelection::Play() {
    playClickSound();
    // What is saved is the position in Players, not the vehicle's playerID, so reordering the list
    // changes what a saved number means.
    SaveData::instance->setFinalPlayer(current);
    setShown(Selection_UI.LoadingScreen, true);
    startTask("LevelStart");
    LoadAd();
}

Task PlayerSelection::LevelStart() {
    // The name is also left in LoadScene::SceneName, so a loading panel that starts now would load
    // the same screen. Unlike that panel's task, this one does not hold activation back.
    LoadScene::SceneName = sceneName(NextScene);
    async = services().loader->loadSceneAsync(LoadScene::SceneName);
    co_await untilDone(async);
}

void PlayerSelection::BackBtn() {
    playClickSound();
    setShown(Selection_UI.LoadingScreen, true);
    services().loader->loadScene(sceneName(PreviousScene));
}

void PlayerSelection::cutmizationActive() {
    playClickSound();
    onCustomization.invoke();
}

void PlayerSelection::LoadAd() {
    if (Handler* h = Handler::find()) {
        h->LoadInterstitialAd();
        h->LoadInterstitialAd_MainMenu();
    }
}

void PlayerSelection::playBtnSound() { playClickSound(); }

void PlayerSelection::check(DataProblems& out) const {
    if (Players.empty()) {
        out.push_back({"Players", "at least one vehicle"});
        // Returning here also protects the message below, where size() - 1 on an empty list would
        // wrap to a huge unsigned number.
        return;
    }
    if (current < 0 || current >= static_cast<int>(Players.size()))
        out.push_back({"current", "an index into Players, 0 to " + std::to_string(Players.size() - 1)});
    // Badges share the vehicles' indexes, so entry 0 needs its place even though its badge is not
    // updated from the store. Extra badges are accepted.
    if (Lock.size() < Players.size())
        out.push_back({"Lock", "a lock badge for every vehicle (" + std::to_string(Players.size()) + ", has " +
                                   std::to_string(Lock.size()) + ")"});
}

void PlayerSelection::declare(ClassDecl<PlayerSelection>& d) {
    d.field("PreviousScene", &PlayerSelection::PreviousScene)
        .field("NextScene", &PlayerSelection::NextScene)
        .field("Selection_UI", &PlayerSelection::Selection_UI)
        .field("Players", &PlayerSelection::Players)
        .field("current", &PlayerSelection::current)
        .field("mainCamera", &PlayerSelection::mainCamera)
        .field("cameraDefaultPosition", &PlayerSelection::cameraDefaultPosition)
        .field("defaultPosition", &PlayerSelection::defaultPosition)
        .field("ifCustomization", &PlayerSelection::ifCustomization)
        .field("onCustomization", &PlayerSelection::onCustomization)
        .field("backtoPlayerSelection", &PlayerSelection::backtoPlayerSelection)
        .field("Garage", &PlayerSelection::Garage)
        .field("Lock", &PlayerSelection::Lock)
        .method("Next", &PlayerSelection::Next)
        .method("Previous", &PlayerSelection::Previous)
        .method("PlayerSelect", &PlayerSelection::PlayerSelect)
        .method("buyPlayer", &PlayerSelection::buyPlayer)
        .method("buyWithWatchVideo", &PlayerSelection::buyWithWatchVideo)
        .method("WatchVideoUnlock", &PlayerSelection::WatchVideoUnlock)
        .method("PlayLevel", &PlayerSelection::PlayLevel)
        .method("BackBtn", &PlayerSelection::BackBtn)
        .method("cutmizationActive", &PlayerSelection::cutmizationActive)
        .method("GetPlayerInfo", &PlayerSelection::GetPlayerInfo)
        .method("checkPlayerPurchasing", &PlayerSelection::checkPlayerPurchasing)
        .method("Play", &PlayerSelection::Play)
        .method("LoadAd", &PlayerSelection::LoadAd)
        .method("playBtnSound", &PlayerSelection::playBtnSound)
        .task("LevelStart", &PlayerSelection::LevelStart)
        .validate(&PlayerSelection::check);
}

THROTTLE_COMPONENT(PlayerSelection)
