// The loading overlay of an interstitial moment: it shows the placement's
// ad 0.2 s after it appears and continues the caller's flow at 0.3 s,
// whether or not an ad was shown.
#pragma once

#include "ads/BoundCall.h"
#include "platform/component.h"
#include "platform/lifetime.h"

class Handler;

class LoadingAds : public Component {
public:
    Ref<Handler> handler;
    // The one pending continuation of the whole app: replaced by every
    // interstitial moment, never cleared.
    static AfterLoading Notify;
    bool MainMenuAd = false;
    bool IsTimeScaled = false;

    void onEnable() override;
    void ShowInt();
    void ShowNextScreen();
    void DisableLoading();
    static void declare(ClassDecl<LoadingAds>& d);
};

// A marker placed on objects; it has no fields and does nothing.
class medBanAd : public Component {};
