#include "ads/LoadingAds.h"

#include "ads/Handler.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"

AfterLoading LoadingAds::Notify;

THROTTLE_ON_RESET(LoadingAds) { LoadingAds::Notify = AfterLoading(); }

void LoadingAds::onEnable() { invoke("ShowInt", 0.2f); }

void LoadingAds::ShowInt() {
    if (Handler* h = handler.get()) {
        if (MainMenuAd)
            h->ShowInterstitialAd_MainMenu();
        else
            h->ShowInterstitialAd();
    }
    invoke("ShowNextScreen", 0.1f);
}

void LoadingAds::ShowNextScreen() {
    // A callback that stops the game clock would leave a hide on the game
    // clock pending for ever, so such callers have the overlay hidden first.
    if (IsTimeScaled)
        gameObject().setActive(false);
    else
        invoke("DisableLoading", 0.1f);
    // A copy: the continuation may start the next moment, which replaces Notify.
    AfterLoading next = Notify;
    if (next) next();
}

void LoadingAds::DisableLoading() { gameObject().setActive(false); }

void LoadingAds::declare(ClassDecl<LoadingAds>& d) {
    d.field("handler", &LoadingAds::handler)
        .field("MainMenuAd", &LoadingAds::MainMenuAd)
        .field("IsTimeScaled", &LoadingAds::IsTimeScaled)
        .method("ShowInt", &LoadingAds::ShowInt)
        .method("ShowNextScreen", &LoadingAds::ShowNextScreen)
        .method("DisableLoading", &LoadingAds::DisableLoading);
}

THROTTLE_COMPONENT(LoadingAds)
THROTTLE_COMPONENT(medBanAd)
