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

// These members belong to the class, not to one manager, so creating a new manager does not reset
// them. The values here must stay equal to the initialisers above, and a new static member needs a
// line in both places.
THROTTLE_ON_RESET(AdmobAdsManager) {
    AdmobAdsManager::isSmallBannerLoadedFirst = false;
    AdmobAdsManager::isSmallBannerLoadedSecond = false;
    AdmobAdsManager::isMediumBannerLoaded = false;
    AdmobAdsManager::Logs = false;
    AdmobAdsManager::NotifyReward = RewardUserDelegate();
}

// The default is set this early because onCreate copies it into Logs; a value written between
// construction and onCreate wins. True means silent.
AdmobAdsManager::AdmobAdsManager() { DisableDebugLogs = true; }

void AdmobAdsManager::onCreate() {
    if (AppShell* app = services().app) app->setSleepTimeout(AppShell::neverSleep);
    gameObject().dontDestroyOnLoad();
    Logs = DisableDebugLogs;
    // This is a copy of the whole set, so later changes to TestAdmob_ID or AndroidAdmob_ID do not
    // reach ADMOB_ID. It has to be chosen before onStart, which starts the networks and the first
    // loads with these ids.
    ADMOB_ID = EnableTestModeAds ? TestAdmob_ID : AndroidAdmob_ID;
}

void AdmobAdsManager::onStart() {
    // Set before InitAdmob, so that the choice is in place before the first callback of the
    // network can arrive.
    if (AdNetwork* net = primary()) net->setEventsOnMainThread(true);
    InitAdmob();
    InitializeAds();
}

void AdmobAdsManager::InitAdmob() {
    AdNetwork* net = primary();
    if (!net) return;
    // The network keeps this callback for as long as it needs it, possibly longer than the manager
    // lives. The Ref yields null once the manager is gone, where a captured this would dangle.
    Ref<AdmobAdsManager> self(this);
    net->initialize([self](const AdapterStatusMap& adapters) {
        if (AdmobAdsManager* m = self.get()) m->onPrimaryInitialized(adapters);
    });
}

// Adapters are judged one by one: one that is not ready is only logged, without holding up the
// others. Until a ready adapter passes the name check in MediationAdapterConsent, firstLoad does
// not run and the load and show methods that test isAdmobInitialized return at once.
void AdmobAdsManager::onPrimaryInitialized(const AdapterStatusMap& adapters) {
    for (const AdapterStatus& a : adapters) {
        if (a.state == AdapterState::NotReady)
            Logging::Log("QZ >> Adapter: " + a.description + " not ready.Name=" + a.className);
        else
            MediationAdapterConsent(a.className);
    }
}

// The name is matched by a case-sensitive substring, so a full class path such as
// com.google.android.gms.ads.MobileAds passes. The two tests are independent of each other, not
// alternatives.
void AdmobAdsManager::MediationAdapterConsent(const std::string& AdapterClassname) {
    if (AdapterClassname.find("ExampleClass") != std::string::npos) firstLoad();
    if (AdapterClassname.find("MobileAds") != std::string::npos) firstLoad();
}

void AdmobAdsManager::firstLoad() {
    // The flag must be set before the loads below: LoadRewardedInterstitial and LoadRewardedVideo
    // return at once while it is false. The two interstitial placements are not requested here;
    // they load through their own methods.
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
    // Only the app id is replaced. With test ads on, the unit ids in ADMOB_ID remain those of the
    // test set, and EnableTestModeAds goes to the network as a separate flag. The line stands
    // before the null check, so ADMOB_ID holds the live app id even when no secondary network is
    // installed.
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

// A failed start is only logged; nothing here tries again.
void AdmobAdsManager::OnInitializationFailed(VideoInitializationError e, const std::string& message) {
    info(std::string("Video ads initialization failed: ") + videoErrorName(e) + " - " + message);
}

// ---------------------------------------------------------------------------
// The two interstitial placements: the same texts, the menu's load failures
// as info lines, only the gameplay one paying a reward it stood in for.

const AdmobAdsManager::Slot<InterstitialAd> AdmobAdsManager::gameplayInterstitial{
    {.subject = "Interstitial ad"},
    &AdmobAdsManager::Interstitial_High_Ecpm,
    &AdmobAdsManager::gameplayInterstitialClosed};

// The last entry is the step run when the ad closes. The menu slot goes straight to its own load
// method, while the gameplay slot goes through gameplayInterstitialClosed, because only that one
// may owe a reward.
const AdmobAdsManager::Slot<InterstitialAd> AdmobAdsManager::menuInterstitial{
    {.subject = "Interstitial ad", .showing = "Showing interstitial ad.", .failuresAsErrors = false},
    &AdmobAdsManager::Interstitial__MainMenu,
    &AdmobAdsManager::LoadInterstitialAd_MainMenu};

bool AdmobAdsManager::IsInterstitialAdReady() { return gameplayInterstitial.ready(*this); }

void AdmobAdsManager::LoadInterstitialAd() {
    // An ad that is ready is kept rather than replaced. The network is tested here because the
    // slot is handed the pointer in the next step.
    if (!isAdmobInitialized || IsInterstitialAdReady() || !reachable() || !primary()) return;
    gameplayInterstitial.load(*this, primary(), ADMOB_ID.Intersitial);
}

void AdmobAdsManager::IAD_DestroyAd() { gameplayInterstitial.destroy(*this); }

void AdmobAdsManager::IADRegisterEventHandlers(InterstitialAd& ad) { gameplayInterstitial.listen(*this, ad); }

void AdmobAdsManager::gameplayInterstitialClosed() {
    if (RewardVideo) {
        // Cleared before paying, because the reward callback may start another rewarded request
        // that sets the flag again. Clearing it afterwards would wipe out the mark of that new
        // request.
        RewardVideo = false;
        payReward();
    }
    // Runs whether or not a reward was due, so each close asks for the next ad.
    LoadInterstitialAd();
}

void AdmobAdsManager::ShowInterstitialAd() {
    if (!isAdmobInitialized) return;
    // The test is whether an ad is held, not whether it is ready: a held ad goes to the slot even
    // if it cannot show, and the secondary network is used only when the pointer is null.
    if (!Interstitial_High_Ecpm) {
        if (VideoAdNetwork* net = secondary()) {
            // Marked before the show call, so the app-open controller already knows by the time
            // the ad can cover the app.
            markAdShowing();
            net->show(ADMOB_ID.Video_Interstitial_ID, showListener());
        }
        return;
    }
    gameplayInterstitial.show(*this);
}

bool AdmobAdsManager::IsInterstitialAdReady_MainMenu() { return menuInterstitial.ready(*this); }

void AdmobAdsManager::LoadInterstitialAd_MainMenu() {
    // The loading status is part of the guard, so calling this again while a request is under way
    // does not start a second one.
    if (!isAdmobInitialized || IsInterstitialAdReady_MainMenu() || iAdStatus_MainMenu == AdsLoadingStatus::Loading)
        return;
    // Being offline is reported as an error here, whereas LoadInterstitialAd returns without a
    // word. A primary network that is not installed is passed over silently in both.
    if (!reachable()) {
        error("No internet connection. Cannot load ad.");
        return;
    }
    if (primary()) menuInterstitial.load(*this, primary(), ADMOB_ID.Intersitial_MainMenu);
}

void AdmobAdsManager::IAD_DestroyAd_MainMenu() { menuInterstitial.destroy(*this); }

void AdmobAdsManager::IADRegisterEventHandlers_MainMenu(InterstitialAd& ad) { menuInterstitial.listen(*this, ad); }

void AdmobAdsManager::ShowInterstitialAd_MainMenu() {
    // The outcome of the show is not looked at, so a menu ad that cannot show simply leaves the
    // screen as it is.
    if (isAdmobInitialized) menuInterstitial.show(*this);
}

// ---------------------------------------------------------------------------
// Banners.

bool AdmobAdsManager::IsSmallFirstBannerReady() { return isSmallBannerLoadedFirst; }
void AdmobAdsManager::Load_Left_SmallBanner() {}
void AdmobAdsManager::Show_Left_SmallBanner() {}
void AdmobAdsManager::Load_Right_SmallBanner() {}
void AdmobAdsManager::Show_Right_SmallBanner() {}

namespace {
// A null banner returns before the log line, so a hide is logged only when there was a view to
// hide.
void hideSmallBanner(const std::shared_ptr<BannerView>& banner) {
    if (!banner) return;
    banner->hide();
    Logging::Log("QZ >> Admob:smallBanner:Hide_M_Ecpm");
}
}  // namespace

void AdmobAdsManager::Hide_Left_SmallBannerEvent() { hideSmallBanner(SmallBanner_L_Medium_Ecpm); }
void AdmobAdsManager::Hide_Right_SmallBannerEvent() { hideSmallBanner(SmallBanner_R_Medium_Ecpm); }

bool AdmobAdsManager::IsMediumBannerReady() { return isMediumBannerLoaded; }

void AdmobAdsManager::LoadMediumBanner() {
    // The checks come before the view is rebuilt, so a call that cannot load leaves the current
    // banner in place.
    if (mediumBannerStatus == AdsLoadingStatus::Loading || !reachable() || !primary()) return;
    // Every load builds a new view instead of reusing the old one. The handlers are attached
    // during creation, before loadAd, so an early result is not missed.
    CreateMediumBannerView();
    MediumBannerMediumEcpm->loadAd(AdRequest{});
}

// The caller must have checked that primary() is not null, as LoadMediumBanner does; it is
// dereferenced here without a test. The old view is released first, so the manager holds at most
// one medium banner.
void AdmobAdsManager::CreateMediumBannerView() {
    DestroyMediumBannerAd();
    MediumBannerMediumEcpm =
        primary()->createBanner(ADMOB_ID.MediumBanner, AdSize::MediumRectangle, AdPosition::BottomLeft);
    MediumBannersEvents();
}

void AdmobAdsManager::DestroyMediumBannerAd() { release(MediumBannerMediumEcpm, "Destroying banner ad."); }

void AdmobAdsManager::MediumBannersEvents() {
    // The events belong to this banner: a later banner replacing it must not
    // be hidden by the old one's late load.
    std::weak_ptr<BannerView> weak = MediumBannerMediumEcpm;
    // The banner owns this callback, so capturing a shared_ptr to the banner would form a cycle
    // that keeps it alive after the manager lets go. With the weak pointer, a released banner
    // makes the handler return early.
    MediumBannerMediumEcpm->onBannerAdLoaded = [weak] {
        std::shared_ptr<BannerView> banner = weak.lock();
        if (!banner) return;
        info("Banner view loaded an ad with response : " + banner->responseInfo());
        // A freshly loaded medium banner stays out of sight until it is shown.
        banner->hide();
    };
    // A failed load is only logged: the view stays held and no new request is made from here.
    MediumBannerMediumEcpm->onBannerAdLoadFailed = [](const AdError& e) {
        error("Banner view failed to load an ad with error : " + e.toString());
    };
}

void AdmobAdsManager::ShowMediumBanner(AdPosition pos) {
    if (!isAdmobInitialized || !MediumBannerMediumEcpm) return;
    try {
        info("Showing banner view.");
        // Takes the banner down first, so one that is already visible is hidden before it is shown
        // again and moved to the requested anchor. The call also writes the hide line to the log,
        // even when the banner was not visible.
        HideMediumBannerEvent();
        MediumBannerMediumEcpm->show();
        MediumBannerMediumEcpm->setPosition(pos);
    } catch (const std::exception& e) {
        Logging::Log(std::string("Medium Banner Error: ") + e.what());
    }
}

// Hiding keeps the view and its ad, so a later ShowMediumBanner can bring it back without another
// load.
void AdmobAdsManager::HideMediumBannerEvent() {
    if (!MediumBannerMediumEcpm) return;
    Logging::Log("QZ >> Admob:mediumBanner:Hide_M_Ecpm");
    MediumBannerMediumEcpm->hide();
}

// A form without arguments, so that it can be registered by name in declare; ShowMediumBanner
// itself needs a position and is not listed there.
void AdmobAdsManager::ShowM() { ShowMediumBanner(AdPosition::BottomLeft); }

void AdmobAdsManager::ShowBanner() { Show_Left_SmallBanner(); }

// Members are registered under text names that the compiler does not compare with the identifiers,
// so renaming a member leaves its string as it was and whoever looks it up by name depends on that
// string. The listed methods all take no arguments and return nothing.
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
