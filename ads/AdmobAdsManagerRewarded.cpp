// The rewarded formats of the primary network, the fallback chain of a
// rewarded request, and the secondary network's load and show callbacks.
#include "ads/AdSupport.h"
#include "ads/AdmobAdsManager.h"
#include "platform/services.h"

using namespace ad_support;

namespace {
// The events the two rewarded formats log alike, under their own name.
void logRewardedEvents(FullScreenAd& ad, const std::string& format) {
    ad.onAdPaid = [format](const AdValue& v) { info(paidLine(format, v)); };
    ad.onAdImpressionRecorded = [format] { info(format + " recorded an impression."); };
    ad.onAdClicked = [format] { info(format + " was clicked."); };
    ad.onAdFullScreenContentOpened = [format] { info(format + " full screen content opened."); };
    ad.onAdFullScreenContentFailed = [format](const AdError& e) {
        error(format + " failed to open full screen content with error : " + e.toString());
    };
}
}  // namespace

void AdmobAdsManager::payReward() {
    RewardUserDelegate reward = NotifyReward;
    if (reward) reward();
}

void AdmobAdsManager::serveRewardFromFallbacks() {
    if (IsInterstitialAdReady()) {
        // Paid when the interstitial closes, watched to the end or not.
        RewardVideo = true;
        ShowInterstitialAd();
    } else if (VideoAdNetwork* net = secondary()) {
        markAdShowing();
        net->show(ADMOB_ID.Video_RewardedVideo, showListener());
    }
}

// ---------------------------------------------------------------------------
// Rewarded video.

bool AdmobAdsManager::IsRewardedAdReady() { return rewardBasedVideo && rewardBasedVideo->canShowAd(); }

void AdmobAdsManager::LoadRewardedVideo() {
    if (!isAdmobInitialized || IsRewardedAdReady() || rAdStatus == AdsLoadingStatus::Loading || !reachable()) return;
    AdNetwork* net = primary();
    if (!net) return;
    RAD_DestroyAd();
    info("Loading rewarded ad.");
    Ref<AdmobAdsManager> self(this);
    net->loadRewarded(ADMOB_ID.RewardedVideo, AdRequest{},
                      loadCompletion<RewardedAd>("Rewarded", true, [self](std::shared_ptr<RewardedAd> ad) {
                          if (AdmobAdsManager* m = self.get()) {
                              m->rewardBasedVideo = ad;
                              m->RAD_RegisterEventHandlers(*ad);
                          }
                      }));
}

void AdmobAdsManager::RAD_DestroyAd() {
    if (!rewardBasedVideo) return;
    info("Destroying rewarded ad.");
    rewardBasedVideo->destroy();
    rewardBasedVideo.reset();
}

void AdmobAdsManager::RAD_RegisterEventHandlers(RewardedAd& ad) {
    logRewardedEvents(ad, "Rewarded ad");
    Ref<AdmobAdsManager> self(this);
    ad.onAdFullScreenContentClosed = [self] {
        info("Rewarded ad full screen content closed.");
        if (AdmobAdsManager* m = self.get()) m->LoadRewardedVideo();
    };
}

void AdmobAdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) {
    NotifyReward = std::move(_delegate);
    if (rewardBasedVideo && rewardBasedVideo->canShowAd()) {
        info("Showing rewarded ad.");
        markAdShowing();
        rewardBasedVideo->show([](const Reward& r) {
            info("Rewarded ad granted a reward: " + amountText(r.amount) + " " + r.type);
            payReward();
        });
    } else {
        serveRewardFromFallbacks();
    }
}

// ---------------------------------------------------------------------------
// Rewarded interstitial.

bool AdmobAdsManager::IsRewardedInterstitialAdReady() {
    return rewardedInterstitialAd && rewardedInterstitialAd->canShowAd();
}

void AdmobAdsManager::LoadRewardedInterstitial() {
    if (!isAdmobInitialized || IsRewardedInterstitialAdReady() || riAdStatus == AdsLoadingStatus::Loading ||
        !reachable())
        return;
    AdNetwork* net = primary();
    if (!net) return;
    DestroyRewardedInterstitiaAd();
    info("Loading rewarded interstitial ad.");
    Ref<AdmobAdsManager> self(this);
    net->loadRewardedInterstitial(
        ADMOB_ID.RewardedInt, AdRequest{},
        loadCompletion<RewardedInterstitialAd>("Rewarded interstitial", true,
                                               [self](std::shared_ptr<RewardedInterstitialAd> ad) {
                                                   if (AdmobAdsManager* m = self.get()) {
                                                       m->rewardedInterstitialAd = ad;
                                                       m->RewardedInterstialRegisterEventHandlers(*ad);
                                                   }
                                               }));
}

void AdmobAdsManager::DestroyRewardedInterstitiaAd() {
    if (!rewardedInterstitialAd) return;
    info("Destroying rewarded interstitial ad.");
    rewardedInterstitialAd->destroy();
    rewardedInterstitialAd.reset();
}

void AdmobAdsManager::RewardedInterstialRegisterEventHandlers(RewardedInterstitialAd& ad) {
    logRewardedEvents(ad, "Rewarded interstitial ad");
    Ref<AdmobAdsManager> self(this);
    ad.onAdFullScreenContentClosed = [self] {
        info("Rewarded interstitial ad full screen content closed.");
        if (AdmobAdsManager* m = self.get()) m->LoadRewardedInterstitial();
    };
}

void AdmobAdsManager::ShowRewardedInterstitialAd(RewardUserDelegate _delegate) {
    NotifyReward = std::move(_delegate);
    if (rewardedInterstitialAd && rewardedInterstitialAd->canShowAd()) {
        markAdShowing();
        rewardedInterstitialAd->show([](const Reward& r) {
            info("Rewarded interstitial ad rewarded : " + amountText(r.amount));
            payReward();
        });
    } else {
        serveRewardFromFallbacks();
    }
}

// ---------------------------------------------------------------------------
// The secondary network's units.

VideoLoadListener AdmobAdsManager::loadListener() {
    Ref<AdmobAdsManager> self(this);
    VideoLoadListener l;
    l.onLoaded = [self](const std::string& id) {
        if (AdmobAdsManager* m = self.get()) m->OnVideoAdLoaded(id);
    };
    l.onFailedToLoad = [self](const std::string& id, VideoLoadError e, const std::string& message) {
        if (AdmobAdsManager* m = self.get()) m->OnVideoAdFailedToLoad(id, e, message);
    };
    return l;
}

VideoShowListener AdmobAdsManager::showListener() {
    Ref<AdmobAdsManager> self(this);
    VideoShowListener l;
    l.onShowFailure = [self](const std::string& id, VideoShowError e, const std::string& message) {
        if (AdmobAdsManager* m = self.get()) m->OnVideoAdShowFailure(id, e, message);
    };
    l.onShowStart = [self](const std::string& id) {
        if (AdmobAdsManager* m = self.get()) m->OnVideoAdShowStart(id);
    };
    l.onShowClick = [self](const std::string& id) {
        if (AdmobAdsManager* m = self.get()) m->OnVideoAdShowClick(id);
    };
    l.onShowComplete = [self](const std::string& id, VideoShowCompletionState s) {
        if (AdmobAdsManager* m = self.get()) m->OnVideoAdShowComplete(id, s);
    };
    return l;
}

void AdmobAdsManager::OnVideoAdLoaded(const std::string& adUnitId) {
    info("Enter1");
    if (adUnitId == ADMOB_ID.Video_Interstitial_ID)
        iAdStatus = AdsLoadingStatus::Loaded;
    else if (adUnitId == ADMOB_ID.Video_RewardedVideo)
        rAdStatus = AdsLoadingStatus::Loaded;
}

void AdmobAdsManager::OnVideoAdFailedToLoad(const std::string& adUnitId, VideoLoadError e, const std::string& message) {
    info("Error loading Ad Unit: " + adUnitId + " - " + videoErrorName(e) + " - " + message);
    if (adUnitId == ADMOB_ID.Video_Interstitial_ID) {
        iAdStatus = AdsLoadingStatus::NoInventory;
    } else if (adUnitId == ADMOB_ID.Video_RewardedVideo) {
        rAdStatus = AdsLoadingStatus::NoInventory;
        info("Ad_Failed");
    }
}

void AdmobAdsManager::OnVideoAdShowFailure(const std::string& adUnitId, VideoShowError e, const std::string& message) {
    info("Error showing Ad Unit " + adUnitId + ": " + videoErrorName(e) + " - " + message);
    if (adUnitId == ADMOB_ID.Video_Interstitial_ID)
        iAdStatus = AdsLoadingStatus::NotLoaded;
    else if (adUnitId == ADMOB_ID.Video_RewardedVideo)
        rAdStatus = AdsLoadingStatus::NotLoaded;
}

void AdmobAdsManager::OnVideoAdShowStart(const std::string&) {}

void AdmobAdsManager::OnVideoAdShowClick(const std::string&) {}

void AdmobAdsManager::OnVideoAdShowComplete(const std::string& adUnitId, VideoShowCompletionState completionState) {
    if (adUnitId == ADMOB_ID.Video_Interstitial_ID) {
        iAdStatus = AdsLoadingStatus::NotLoaded;
        if (RewardVideo) {
            RewardVideo = false;
            payReward();
        }
        info("Ad_completed");
    } else if (adUnitId == ADMOB_ID.Video_RewardedVideo) {
        if (completionState != VideoShowCompletionState::Completed) return;
        info("Secondary network rewarded ad completed.");
        payReward();
        info("Ad_completed");
        if (VideoAdNetwork* net = secondary()) net->load(ADMOB_ID.Video_RewardedVideo, loadListener());
    }
}
