/*
 * Implements the part of the ad facade that does not depend on a concrete ad provider. An
 * interstitial moment is handed to the loading overlay: startMoment stores the options and the
 * callback there and then activates it. Rewarded requests go to the virtual show methods,
 * alternating between the two formats. The load statuses are static and therefore shared by
 * whatever Handler is live.
 */
#include "ads/Handler.h"

#include "ads/LoadingAds.h"
#include "platform/debug_log.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"
#include "platform/services.h"

AdsLoadingStatus Handler::rAdStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus Handler::riAdStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus Handler::iAdStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus Handler::iAdStatus_MainMenu = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus Handler::smallBannerStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus Handler::small2ndBannerStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus Handler::mediumBannerStatus = AdsLoadingStatus::NotLoaded;

// A new Handler does not renew the static statuses, so this block returns all seven to NotLoaded.
THROTTLE_ON_RESET(Handler) {
    Handler::rAdStatus = Handler::riAdStatus = Handler::iAdStatus = Handler::iAdStatus_MainMenu =
        Handler::smallBannerStatus = Handler::small2ndBannerStatus = Handler::mediumBannerStatus =
            AdsLoadingStatus::NotLoaded;
}

// The unnamed parameter only selects the overload; its value is ignored. The table is built on the
// first call and then reused.
const EnumInfo& enumInfo(AdsLoadingStatus) {
    static const EnumInfo e =
        makeEnumInfo<AdsLoadingStatus>("AdsLoadingStatus", {{"NotLoaded", AdsLoadingStatus::NotLoaded},
                                                            {"Loading", AdsLoadingStatus::Loading},
                                                            {"Loaded", AdsLoadingStatus::Loaded},
                                                            {"NoInventory", AdsLoadingStatus::NoInventory}});
    return e;
}

// Null both when there is no scene service and when the scene holds no Handler, so callers must
// test the result.
Handler* Handler::find() { return services().scene ? services().scene->findObjectOfType<Handler>() : nullptr; }

namespace {
// An unset or destroyed overlay and an overlay without LoadingAds end the same way: one error line
// and null.
LoadingAds* overlayOf(Handler& h) {
    SceneObject* overlay = h.Loading.get();
    LoadingAds* la = overlay ? overlay->getComponent<LoadingAds>() : nullptr;
    if (!la && services().log) services().log->error("the ad facade has no loading overlay with LoadingAds");
    return la;
}

void startMoment(Handler& h, AfterLoading afterLoading, bool isTimeScaled, bool mainMenu) {
    LoadingAds* la = overlayOf(h);
    // Without the overlay the request ends here, and afterLoading is neither stored nor run.
    if (!la) return;
    // Options and callback are set before the activation below, so code that runs on activation
    // already finds them. Notify is a single static slot: a second request replaces a callback
    // that is still waiting.
    la->IsTimeScaled = isTimeScaled;
    la->MainMenuAd = mainMenu;
    LoadingAds::Notify = std::move(afterLoading);
    // Already shown: the running sequence carries on with the latest request.
    la->gameObject().setActive(true);
}
}  // namespace

void Handler::ShowInt(AfterLoading afterLoading, bool IsTimeScaled) {
    if (services().log) services().log->info("eNTER");
    startMoment(*this, std::move(afterLoading), IsTimeScaled, false);
}

void Handler::ShowInt_MainMenu(AfterLoading afterLoading, bool IsTimeScaled) {
    startMoment(*this, std::move(afterLoading), IsTimeScaled, true);
}

void Handler::ShowRewardedAdsBoth(RewardUserDelegate _delegate) {
    // Starting from 0, successive requests go to video, interstitial, video and so on. The turn
    // changes after each request without asking whether an ad was ready or a reward was earned.
    if (a == 0) {
        ShowRewardedVideo(std::move(_delegate));
        a = 1;
    } else {
        ShowRewardedInterstitialAd(std::move(_delegate));
        a = 0;
    }
}

// The delegate holds this component through a Ref, so a reward arriving after its destruction
// calls nothing.
void Handler::ShowRewardVideo() { ShowRewardedAdsBoth(RewardUserDelegate(this, &Handler::GiveReward)); }

void Handler::GiveReward() {
    if (services().log) services().log->info("RewardGiven");
}

void Handler::declare(ClassDecl<Handler>& d) {
    // The load and show methods registered here are pure virtual; calling them through these
    // pointers runs the override of the concrete facade.
    d.field("EnableTestModeAds", &Handler::EnableTestModeAds)
        .field("DisableDebugLogs", &Handler::DisableDebugLogs)
        .field("Loading", &Handler::Loading)
        .method("ShowRewardVideo", &Handler::ShowRewardVideo)
        .method("GiveReward", &Handler::GiveReward)
        .method("LoadInterstitialAd", &Handler::LoadInterstitialAd)
        .method("LoadInterstitialAd_MainMenu", &Handler::LoadInterstitialAd_MainMenu)
        .method("ShowInterstitialAd", &Handler::ShowInterstitialAd)
        .method("ShowInterstitialAd_MainMenu", &Handler::ShowInterstitialAd_MainMenu);
}

THROTTLE_COMPONENT(Handler)
