// Start-up of both networks, the two interstitial placements and the
// banners. Rewarded formats and the secondary network's callbacks are in
// AdmobAdsManagerRewarded.cpp.
#include "ads/AdmobAdsManager.h"

#include <exception>

#include "ads/AdSupport.h"
#include "ads/Admob_LogHelper.h"
#include "ads/AppOpenAdController.h"
#include "ads/Logging.h"
#include "platform/app_shell.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"
#include "platform/services.h"

using namespace ad_support;

bool AdmobAdsManager::isSmallBannerLoadedFirst = false;
bool AdmobAdsManager::isSmallBannerLoadedSecond = false;
bool AdmobAdsManager::isMediumBannerLoaded = false;
bool AdmobAdsManager::Logs = false;
RewardUserDelegate AdmobAdsManager::NotifyReward;

THROTTLE_ON_RESET(AdmobAdsManager) {
    AdmobAdsManager::isSmallBannerLoadedFirst = false;
    AdmobAdsManager::isSmallBannerLoadedSecond = false;
    AdmobAdsManager::isMediumBannerLoaded = false;
    AdmobAdsManager::Logs = false;
    AdmobAdsManager::NotifyReward = RewardUserDelegate();
}

AdmobAdsManager::AdmobAdsManager() { DisableDebugLogs = true; }

void AdmobAdsManager::onCreate() {
    if (AppShell* app = services().app) app->setSleepTimeout(AppShell::neverSleep);
    gameObject().dontDestroyOnLoad();
    Logs = DisableDebugLogs;
    ADMOB_ID = EnableTestModeAds ? TestAdmob_ID : AndroidAdmob_ID;
}

void AdmobAdsManager::onStart() {
    if (AdNetwork* net = primary()) net->setEventsOnMainThread(true);
    InitAdmob();
    InitializeAds();
}

void AdmobAdsManager::InitAdmob() {
    AdNetwork* net = primary();
    if (!net) return;
    Ref<AdmobAdsManager> self(this);
    net->initialize([self](const AdapterStatusMap& adapters) {
        if (AdmobAdsManager* m = self.get()) m->onPrimaryInitialized(adapters);
    });
}

void AdmobAdsManager::onPrimaryInitialized(const AdapterStatusMap& adapters) {
    for (const AdapterStatus& a : adapters) {
        if (a.state == AdapterState::NotReady)
            Logging::Log("QZ >> Adapter: " + a.description + " not ready.Name=" + a.className);
        else
            MediationAdapterConsent(a.className);
    }
}

void AdmobAdsManager::MediationAdapterConsent(const std::string& AdapterClassname) {
    if (AdapterClassname.find("ExampleClass") != std::string::npos) firstLoad();
    if (AdapterClassname.find("MobileAds") != std::string::npos) firstLoad();
}

void AdmobAdsManager::firstLoad() {
    isAdmobInitialized = true;
    Load_Left_SmallBanner();
    Load_Right_SmallBanner();
    LoadMediumBanner();
    LoadRewardedInterstitial();
    LoadRewardedVideo();
    if (AppOpenAdController* c = AppOpenAdController::Instance.get())
        c->LoadAppOpenAd();
    else
        error("No AppOpenAdController in the running app: the app open ad is not loaded.");
}

void AdmobAdsManager::InitializeAds() {
    ADMOB_ID.VideoAppId = AndroidAdmob_ID.VideoAppId;
    VideoAdNetwork* net = secondary();
    if (!net) return;
    Ref<AdmobAdsManager> self(this);
    VideoInitListener listener;
    listener.onInitializationComplete = [self] {
        if (AdmobAdsManager* m = self.get()) m->OnInitializationComplete();
    };
    listener.onInitializationFailed = [self](VideoInitializationError e, const std::string& message) {
        if (AdmobAdsManager* m = self.get()) m->OnInitializationFailed(e, message);
    };
    net->initialize(ADMOB_ID.VideoAppId, EnableTestModeAds, std::move(listener));
}

void AdmobAdsManager::OnInitializationComplete() { Admob_LogHelper::LogGAEvent(kVideoInitializedEvent); }

void AdmobAdsManager::OnInitializationFailed(VideoInitializationError e, const std::string& message) {
    info(std::string("Video ads initialization failed: ") + videoErrorName(e) + " - " + message);
}

// ---------------------------------------------------------------------------
// Gameplay interstitial.

bool AdmobAdsManager::IsInterstitialAdReady() { return Interstitial_High_Ecpm && Interstitial_High_Ecpm->canShowAd(); }

void AdmobAdsManager::LoadInterstitialAd() {
    if (!isAdmobInitialized || IsInterstitialAdReady() || !reachable()) return;
    AdNetwork* net = primary();
    if (!net) return;
    IAD_DestroyAd();
    info("Loading interstitial ad.");
    Ref<AdmobAdsManager> self(this);
    net->loadInterstitial(
        ADMOB_ID.Intersitial, AdRequest{},
        loadCompletion<InterstitialAd>("Interstitial", true, [self](std::shared_ptr<InterstitialAd> ad) {
            if (AdmobAdsManager* m = self.get()) {
                m->Interstitial_High_Ecpm = ad;
                m->IADRegisterEventHandlers(*ad);
            }
        }));
}

void AdmobAdsManager::IAD_DestroyAd() {
    if (!Interstitial_High_Ecpm) return;
    info("Destroying interstitial ad.");
    Interstitial_High_Ecpm->destroy();
    Interstitial_High_Ecpm.reset();
}

namespace {
// The events both interstitial placements log alike.
void logInterstitialEvents(InterstitialAd& ad) {
    ad.onAdPaid = [](const AdValue& v) { info(paidLine("Interstitial ad", v)); };
    ad.onAdImpressionRecorded = [] { info("Interstitial ad recorded an impression."); };
    ad.onAdClicked = [] { info("Interstitial ad was clicked."); };
    ad.onAdFullScreenContentOpened = [] { info("Interstitial ad full screen content opened."); };
    ad.onAdFullScreenContentFailed = [](const AdError& e) {
        error("Interstitial ad failed to open full screen content with error : " + e.toString());
    };
}
}  // namespace

void AdmobAdsManager::IADRegisterEventHandlers(InterstitialAd& ad) {
    logInterstitialEvents(ad);
    Ref<AdmobAdsManager> self(this);
    ad.onAdFullScreenContentClosed = [self] {
        info("Interstitial ad full screen content closed.");
        AdmobAdsManager* m = self.get();
        if (!m) return;
        if (m->RewardVideo) {
            m->RewardVideo = false;
            payReward();
        }
        m->LoadInterstitialAd();
    };
}

void AdmobAdsManager::ShowInterstitialAd() {
    if (!isAdmobInitialized) return;
    if (!Interstitial_High_Ecpm) {
        if (VideoAdNetwork* net = secondary()) {
            markAdShowing();
            net->show(ADMOB_ID.Video_Interstitial_ID, showListener());
        }
        return;
    }
    if (Interstitial_High_Ecpm->canShowAd()) {
        markAdShowing();
        Interstitial_High_Ecpm->show();
    }
}

// ---------------------------------------------------------------------------
// Menu interstitial.

bool AdmobAdsManager::IsInterstitialAdReady_MainMenu() {
    return Interstitial__MainMenu && Interstitial__MainMenu->canShowAd();
}

void AdmobAdsManager::LoadInterstitialAd_MainMenu() {
    if (!isAdmobInitialized || IsInterstitialAdReady_MainMenu() || iAdStatus_MainMenu == AdsLoadingStatus::Loading)
        return;
    if (!reachable()) {
        error("No internet connection. Cannot load ad.");
        return;
    }
    AdNetwork* net = primary();
    if (!net) return;
    IAD_DestroyAd_MainMenu();
    info("Loading interstitial ad.");
    Ref<AdmobAdsManager> self(this);
    // The menu placement logs its load failures as info lines.
    net->loadInterstitial(
        ADMOB_ID.Intersitial_MainMenu, AdRequest{},
        loadCompletion<InterstitialAd>("Interstitial", false, [self](std::shared_ptr<InterstitialAd> ad) {
            if (AdmobAdsManager* m = self.get()) {
                m->Interstitial__MainMenu = ad;
                m->IADRegisterEventHandlers_MainMenu(*ad);
            }
        }));
}

void AdmobAdsManager::IAD_DestroyAd_MainMenu() {
    if (!Interstitial__MainMenu) return;
    info("Destroying interstitial ad.");
    Interstitial__MainMenu->destroy();
    Interstitial__MainMenu.reset();
}

void AdmobAdsManager::IADRegisterEventHandlers_MainMenu(InterstitialAd& ad) {
    logInterstitialEvents(ad);
    Ref<AdmobAdsManager> self(this);
    ad.onAdFullScreenContentClosed = [self] {
        info("Interstitial ad full screen content closed.");
        if (AdmobAdsManager* m = self.get()) m->LoadInterstitialAd_MainMenu();
    };
}

void AdmobAdsManager::ShowInterstitialAd_MainMenu() {
    if (!isAdmobInitialized || !IsInterstitialAdReady_MainMenu()) return;
    markAdShowing();
    info("Showing interstitial ad.");
    Interstitial__MainMenu->show();
}

// ---------------------------------------------------------------------------
// Banners.

bool AdmobAdsManager::IsSmallFirstBannerReady() { return isSmallBannerLoadedFirst; }
void AdmobAdsManager::Load_Left_SmallBanner() {}
void AdmobAdsManager::Show_Left_SmallBanner() {}
void AdmobAdsManager::Load_Right_SmallBanner() {}
void AdmobAdsManager::Show_Right_SmallBanner() {}

void AdmobAdsManager::Hide_Left_SmallBannerEvent() {
    if (!SmallBanner_L_Medium_Ecpm) return;
    SmallBanner_L_Medium_Ecpm->hide();
    Logging::Log("QZ >> Admob:smallBanner:Hide_M_Ecpm");
}

void AdmobAdsManager::Hide_Right_SmallBannerEvent() {
    if (!SmallBanner_R_Medium_Ecpm) return;
    SmallBanner_R_Medium_Ecpm->hide();
    Logging::Log("QZ >> Admob:smallBanner:Hide_M_Ecpm");
}

bool AdmobAdsManager::IsMediumBannerReady() { return isMediumBannerLoaded; }

void AdmobAdsManager::LoadMediumBanner() {
    if (mediumBannerStatus == AdsLoadingStatus::Loading || !reachable() || !primary()) return;
    CreateMediumBannerView();
    MediumBannerMediumEcpm->loadAd(AdRequest{});
}

void AdmobAdsManager::CreateMediumBannerView() {
    DestroyMediumBannerAd();
    MediumBannerMediumEcpm =
        primary()->createBanner(ADMOB_ID.MediumBanner, AdSize::MediumRectangle, AdPosition::BottomLeft);
    MediumBannersEvents();
}

void AdmobAdsManager::DestroyMediumBannerAd() {
    if (!MediumBannerMediumEcpm) return;
    info("Destroying banner ad.");
    MediumBannerMediumEcpm->destroy();
    MediumBannerMediumEcpm.reset();
}

void AdmobAdsManager::MediumBannersEvents() {
    // The events belong to this banner: a later banner replacing it must not
    // be hidden by the old one's late load.
    std::weak_ptr<BannerView> weak = MediumBannerMediumEcpm;
    MediumBannerMediumEcpm->onBannerAdLoaded = [weak] {
        std::shared_ptr<BannerView> banner = weak.lock();
        if (!banner) return;
        info("Banner view loaded an ad with response : " + banner->responseInfo());
        // A freshly loaded medium banner stays out of sight until it is shown.
        banner->hide();
    };
    MediumBannerMediumEcpm->onBannerAdLoadFailed = [](const AdError& e) {
        error("Banner view failed to load an ad with error : " + e.toString());
    };
}

void AdmobAdsManager::ShowMediumBanner(AdPosition pos) {
    if (!isAdmobInitialized || !MediumBannerMediumEcpm) return;
    try {
        info("Showing banner view.");
        HideMediumBannerEvent();
        MediumBannerMediumEcpm->show();
        MediumBannerMediumEcpm->setPosition(pos);
    } catch (const std::exception& e) {
        Logging::Log(std::string("Medium Banner Error: ") + e.what());
    }
}

void AdmobAdsManager::HideMediumBannerEvent() {
    if (!MediumBannerMediumEcpm) return;
    Logging::Log("QZ >> Admob:mediumBanner:Hide_M_Ecpm");
    MediumBannerMediumEcpm->hide();
}

void AdmobAdsManager::ShowM() { ShowMediumBanner(AdPosition::BottomLeft); }

void AdmobAdsManager::ShowBanner() { Show_Left_SmallBanner(); }

void AdmobAdsManager::declare(ClassDecl<AdmobAdsManager>& d) {
    d.base<Handler>()
        .field("AndroidAdmob_ID", &AdmobAdsManager::AndroidAdmob_ID)
        .field("IosAndroid_ID", &AdmobAdsManager::IosAndroid_ID)
        .field("TestAdmob_ID", &AdmobAdsManager::TestAdmob_ID)
        .field("ADMOB_ID", &AdmobAdsManager::ADMOB_ID)
        .field("isAdmobInitialized", &AdmobAdsManager::isAdmobInitialized)
        .field("RewardVideo", &AdmobAdsManager::RewardVideo)
        .field("rewardedInterstitialHighECPMLoaded", &AdmobAdsManager::rewardedInterstitialHighECPMLoaded)
        .method("InitAdmob", &AdmobAdsManager::InitAdmob)
        .method("InitializeAds", &AdmobAdsManager::InitializeAds)
        .method("ShowM", &AdmobAdsManager::ShowM)
        .method("ShowBanner", &AdmobAdsManager::ShowBanner)
        .method("HideMediumBannerEvent", &AdmobAdsManager::HideMediumBannerEvent)
        .method("LoadMediumBanner", &AdmobAdsManager::LoadMediumBanner)
        .method("LoadRewardedVideo", &AdmobAdsManager::LoadRewardedVideo)
        .method("LoadRewardedInterstitial", &AdmobAdsManager::LoadRewardedInterstitial)
        .method("Load_Left_SmallBanner", &AdmobAdsManager::Load_Left_SmallBanner)
        .method("Show_Left_SmallBanner", &AdmobAdsManager::Show_Left_SmallBanner)
        .method("Hide_Left_SmallBannerEvent", &AdmobAdsManager::Hide_Left_SmallBannerEvent)
        .method("Load_Right_SmallBanner", &AdmobAdsManager::Load_Right_SmallBanner)
        .method("Show_Right_SmallBanner", &AdmobAdsManager::Show_Right_SmallBanner)
        .method("Hide_Right_SmallBannerEvent", &AdmobAdsManager::Hide_Right_SmallBannerEvent);
}

THROTTLE_COMPONENT(AdmobAdsManager)
