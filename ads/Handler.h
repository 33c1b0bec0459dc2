// The ad facade every screen calls: interstitial moments, rewarded
// requests and preloading. Screens never keep a reference: each request
// looks up the one live Handler and does nothing at all when there is none.
#pragma once

#include "ads/BoundCall.h"
#include "platform/ad_network.h"
#include "platform/component.h"
#include "platform/lifetime.h"

class SceneObject;

enum class AdsLoadingStatus { NotLoaded = 0, Loading = 1, Loaded = 2, NoInventory = 3 };
const EnumInfo& enumInfo(AdsLoadingStatus);

class Handler : public Component {
public:
    bool EnableTestModeAds = false;
    bool DisableDebugLogs = true;
    Ref<SceneObject> Loading;  // the loading overlay, with one LoadingAds

    static AdsLoadingStatus rAdStatus;
    static AdsLoadingStatus riAdStatus;
    static AdsLoadingStatus iAdStatus;
    static AdsLoadingStatus iAdStatus_MainMenu;
    static AdsLoadingStatus smallBannerStatus;
    static AdsLoadingStatus small2ndBannerStatus;
    static AdsLoadingStatus mediumBannerStatus;

    // The one live facade of the app, or null.
    static Handler* find();

    virtual bool IsInterstitialAdReady() = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual void LoadInterstitialAd() = 0;
    virtual bool IsInterstitialAdReady_MainMenu() = 0;
    virtual void ShowInterstitialAd_MainMenu() = 0;
    virtual void LoadInterstitialAd_MainMenu() = 0;
    virtual bool IsSmallFirstBannerReady() = 0;
    virtual void Load_Left_SmallBanner() = 0;
    virtual void Show_Left_SmallBanner() = 0;
    virtual void Hide_Left_SmallBannerEvent() = 0;
    virtual void Load_Right_SmallBanner() = 0;
    virtual void Show_Right_SmallBanner() = 0;
    virtual void Hide_Right_SmallBannerEvent() = 0;
    virtual bool IsMediumBannerReady() = 0;
    virtual void LoadMediumBanner() = 0;
    virtual void ShowMediumBanner(AdPosition pos) = 0;
    virtual void HideMediumBannerEvent() = 0;
    virtual bool IsRewardedAdReady() = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual void ShowRewardedVideo(RewardUserDelegate reward) = 0;
    virtual void LoadRewardedInterstitial() = 0;
    virtual void ShowRewardedInterstitialAd(RewardUserDelegate reward) = 0;
    virtual bool IsRewardedInterstitialAdReady() = 0;

    // An interstitial moment of the gameplay placement: the overlay, the
    // placement's ad 0.2 s later if one is ready, then afterLoading at 0.3 s.
    void ShowInt(AfterLoading afterLoading, bool IsTimeScaled);
    // The same for the menu placement.
    void ShowInt_MainMenu(AfterLoading afterLoading, bool IsTimeScaled);
    // Alternates rewarded video and rewarded interstitial per request; the
    // delegate runs later, if and when a reward is earned.
    void ShowRewardedAdsBoth(RewardUserDelegate _delegate);
    void ShowRewardVideo();
    void GiveReward();

    static void declare(ClassDecl<Handler>& d);

private:
    int a = 0;
};
