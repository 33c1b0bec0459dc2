// The ad manager: the one concrete Handler. It lives on an object of the
// first screen for the whole run, starts both ad networks, keeps the
// gameplay and menu interstitials, the medium banner and the two rewarded
// formats loaded, and serves rewarded requests down a fallback chain:
// the requested format, then the gameplay interstitial (paid on close),
// then the secondary network's rewarded unit (paid on completion).
#pragma once

#include <memory>
#include <string>

#include "ads/ADMobID.h"
#include "ads/FullScreenSlot.h"
#include "ads/Handler.h"
#include "platform/ad_network.h"
#include "platform/video_ad_network.h"

class AdmobAdsManager : public Handler {
public:
    AdmobAdsManager();

    ADMobID AndroidAdmob_ID;  // live unit ids
    ADMobID IosAndroid_ID;    // a second set, never selected
    ADMobID TestAdmob_ID;     // test unit ids
    ADMobID ADMOB_ID;         // the active set, chosen at creation

    std::shared_ptr<InterstitialAd> Interstitial_High_Ecpm;
    std::shared_ptr<InterstitialAd> Interstitial__MainMenu;
    std::shared_ptr<BannerView> SmallBanner_L_Medium_Ecpm;  // never created
    std::shared_ptr<BannerView> SmallBanner_R_Medium_Ecpm;  // never created
    std::shared_ptr<BannerView> MediumBannerMediumEcpm;
    std::shared_ptr<RewardedAd> rewardBasedVideo;
    std::shared_ptr<RewardedInterstitialAd> rewardedInterstitialAd;
    bool rewardedInterstitialHighECPMLoaded = false;

    static bool isSmallBannerLoadedFirst;
    static bool isSmallBannerLoadedSecond;
    static bool isMediumBannerLoaded;
    // When true the switchable ad log lines (Logging::Log) are silent.
    static bool Logs;
    // The reward callback of the latest rewarded request: one slot for the
    // whole app, replaced by every request, never cleared. Only the manager sets it.
    static RewardUserDelegate NotifyReward;

    void onCreate() override;
    void onStart() override;

    // Gameplay placement: falls back to the secondary network's interstitial
    // when no primary one is held.
    bool IsInterstitialAdReady() override;
    void ShowInterstitialAd() override;
    void LoadInterstitialAd() override;
    // Menu placement: no fallback.
    bool IsInterstitialAdReady_MainMenu() override;
    void ShowInterstitialAd_MainMenu() override;
    void LoadInterstitialAd_MainMenu() override;
    // Small banners are never created: these keep the facade's slots.
    bool IsSmallFirstBannerReady() override;
    void Load_Left_SmallBanner() override;
    void Show_Left_SmallBanner() override;
    void Hide_Left_SmallBannerEvent() override;
    void Load_Right_SmallBanner() override;
    void Show_Right_SmallBanner() override;
    void Hide_Right_SmallBannerEvent() override;
    bool IsMediumBannerReady() override;
    // Creates and loads the medium banner; it stays hidden until shown.
    void LoadMediumBanner() override;
    // Shows the medium banner at an anchor; a failure is logged, never thrown.
    void ShowMediumBanner(AdPosition pos) override;
    void HideMediumBannerEvent() override;
    bool IsRewardedAdReady() override;
    void LoadRewardedVideo() override;
    // Serves a rewarded request; the delegate runs only when a shown ad earns it.
    void ShowRewardedVideo(RewardUserDelegate _delegate) override;
    void LoadRewardedInterstitial() override;
    void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) override;
    bool IsRewardedInterstitialAdReady() override;

    void InitAdmob();
    // Starts the secondary network, always under the live app id.
    void InitializeAds();
    // Runs the first-load sequence for a ready adapter of the expected kinds.
    void MediationAdapterConsent(const std::string& AdapterClassname);
    void ShowM();
    void ShowBanner();

    // Secondary network listener.
    void OnInitializationComplete();
    void OnInitializationFailed(VideoInitializationError error, const std::string& message);
    void OnVideoAdLoaded(const std::string& adUnitId);
    void OnVideoAdFailedToLoad(const std::string& adUnitId, VideoLoadError error, const std::string& message);
    void OnVideoAdShowFailure(const std::string& adUnitId, VideoShowError error, const std::string& message);
    void OnVideoAdShowStart(const std::string& adUnitId);
    void OnVideoAdShowClick(const std::string& adUnitId);
    void OnVideoAdShowComplete(const std::string& adUnitId, VideoShowCompletionState completionState);

    // The analytics event sent once the secondary network is initialised.
    static constexpr const char* kVideoInitializedEvent = "VideoAds_Initialized";

    static void declare(ClassDecl<AdmobAdsManager>& d);

private:
    template <class Ad>
    using Slot = ad_support::FullScreenSlot<AdmobAdsManager, Ad>;
    static const Slot<InterstitialAd> gameplayInterstitial, menuInterstitial;
    static const Slot<RewardedAd> rewardedVideo;
    static const Slot<RewardedInterstitialAd> rewardedInterstitial;

    void IAD_DestroyAd();
    void IAD_DestroyAd_MainMenu();
    void IADRegisterEventHandlers(InterstitialAd& ad);
    void IADRegisterEventHandlers_MainMenu(InterstitialAd& ad);
    // The gameplay interstitial has closed: a reward it stood in for is paid, then it reloads.
    void gameplayInterstitialClosed();
    void CreateMediumBannerView();
    void DestroyMediumBannerAd();
    void MediumBannersEvents();
    void RAD_DestroyAd();
    void RAD_RegisterEventHandlers(RewardedAd& ad);
    void DestroyRewardedInterstitiaAd();
    void RewardedInterstialRegisterEventHandlers(RewardedInterstitialAd& ad);
    // A rewarded request for `slot`'s format: its ad if it can show, else the fallbacks.
    template <class Ad>
    void serveReward(const Slot<Ad>& slot, RewardUserDelegate reward);

    void onPrimaryInitialized(const AdapterStatusMap& adapters);
    // The rest of a rewarded request's chain: the gameplay interstitial, else the secondary rewarded unit.
    void serveRewardFromFallbacks();
    void firstLoad();
    // The secondary network's listeners, reaching this manager while it lives.
    VideoLoadListener loadListener();
    VideoShowListener showListener();

    bool isAdmobInitialized = false;
    bool RewardVideo = false;
    // Runs NotifyReward if set (a copy: the reward may start a new request).
    static void payReward();
};
