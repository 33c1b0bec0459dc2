// The rewarded formats of the primary network, the fallback chain of a
// rewarded request, and the secondary network's load and show callbacks.
#include "ads/AdSupport.h"
#include "ads/AdmobAdsManager.h"
#include "platform/services.h"

using namespace ad_support;

void AdmobAdsManager::payReward() {
    RewardUserDelegate reward = NotifyReward;
    // A request may come with an empty delegate; calling an empty one would fail, so it is skipped
    // and the rest of the chain goes on as usual.
    if (reward) reward();
}

// Called once the requested format could not show. If the interstitial is not ready and no
// secondary network is installed, the request ends here without an ad and without a payment.
void AdmobAdsManager::serveRewardFromFallbacks() {
    if (IsInterstitialAdReady()) {
        // Paid when the interstitial closes, watched to the end or not.
        RewardVideo = true;
        // Ready implies that a primary interstitial is held, so this call goes to the gameplay
        // slot and not to the secondary interstitial. The flag above has to be set first, since
        // gameplayInterstitialClosed reads it to decide whether to pay.
        ShowInterstitialAd();
    } else if (VideoAdNetwork* net = secondary()) {
        // RewardVideo stays untouched on this path: OnVideoAdShowComplete recognises the rewarded
        // unit by its id and pays from there.
        markAdShowing();
        net->show(ADMOB_ID.Video_RewardedVideo, showListener());
    }
}

// ---------------------------------------------------------------------------
// The two rewarded formats: the same chain, their own texts.

const AdmobAdsManager::Slot<RewardedAd> AdmobAdsManager::rewardedVideo{
    {.subject = "Rewarded ad",
     .showing = "Showing rewarded ad.",
     .rewardLine =
         [](const Reward& r) { return "Rewarded ad granted a reward: " + amountText(r.amount) + " " + r.type; }},
    &AdmobAdsManager::rewardBasedVideo,
    &AdmobAdsManager::LoadRewardedVideo};

// No showing text is given, so that member keeps its default. The reward line leaves out the
// reward's type: an amount of 10 reads "Rewarded interstitial ad rewarded : 10".
const AdmobAdsManager::Slot<RewardedInterstitialAd> AdmobAdsManager::rewardedInterstitial{
    {.subject = "Rewarded interstitial ad",
     .rewardLine = [](const Reward& r) { return "Rewarded interstitial ad rewarded : " + amountText(r.amount); }},
    &AdmobAdsManager::rewardedInterstitialAd,
    &AdmobAdsManager::LoadRewardedInterstitial};

// The body stands in this source file, so only code here can instantiate it; a call from another
// source file would not link. ShowRewardedVideo and ShowRewardedInterstitialAd are its two users.
template <class Ad>
void AdmobAdsManager::serveReward(const Slot<Ad>& slot, RewardUserDelegate reward) {
    // Stored before anything is shown, because every way of paying, from the ad itself to both
    // fallbacks, reads the delegate through NotifyReward.
    NotifyReward = std::move(reward);
    auto line = slot.format.rewardLine;
    // The callback holds only its copy of the text function and calls the static payReward, so it
    // needs neither the slot nor a living manager when the reward arrives. A false result from
    // show means that no ad was started, and the fallbacks take over.
    if (!slot.show(*this, [line](const Reward& r) {
            info(line(r));
            payReward();
        }))
        serveRewardFromFallbacks();
}

bool AdmobAdsManager::IsRewardedAdReady() { return rewardedVideo.ready(*this); }

void AdmobAdsManager::LoadRewardedVideo() {
    // rAdStatus keeps a second request from starting while one is under way. The secondary
    // network's callbacks below write the same status for their rewarded unit, so both networks
    // influence this test.
    if (!isAdmobInitialized || IsRewardedAdReady() || rAdStatus == AdsLoadingStatus::Loading || !reachable() ||
        !primary())
        return;
    rewardedVideo.load(*this, primary(), ADMOB_ID.RewardedVideo);
}

void AdmobAdsManager::RAD_DestroyAd() { rewardedVideo.destroy(*this); }

void AdmobAdsManager::RAD_RegisterEventHandlers(RewardedAd& ad) { rewardedVideo.listen(*this, ad); }

void AdmobAdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) {
    serveReward(rewardedVideo, std::move(_delegate));
}

bool AdmobAdsManager::IsRewardedInterstitialAdReady() { return rewardedInterstitial.ready(*this); }

void AdmobAdsManager::LoadRewardedInterstitial() {
    // This format has its own status, riAdStatus, so a rewarded video that is still loading does
    // not hold it up.
    if (!isAdmobInitialized || IsRewardedInterstitialAdReady() || riAdStatus == AdsLoadingStatus::Loading ||
        !reachable() || !primary())
        return;
    rewardedInterstitial.load(*this, primary(), ADMOB_ID.RewardedInt);
}

void AdmobAdsManager::DestroyRewardedInterstitiaAd() { rewardedInterstitial.destroy(*this); }

void AdmobAdsManager::RewardedInterstialRegisterEventHandlers(RewardedInterstitialAd& ad) {
    rewardedInterstitial.listen(*this, ad);
}

void AdmobAdsManager::ShowRewardedInterstitialAd(RewardUserDelegate _delegate) {
    serveReward(rewardedInterstitial, std::move(_delegate));
}

// ---------------------------------------------------------------------------
// The secondary network's units.

VideoLoadListener AdmobAdsManager::loadListener() {
    // The network may call back after the manager is gone; each handler then finds a null Ref and
    // does nothing.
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
    // One listener serves both secondary units. It does not record which was requested, so the
    // handlers tell them apart by comparing the id they receive with ADMOB_ID.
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
    // An id that matches neither unit changes no status.
    if (adUnitId == ADMOB_ID.Video_Interstitial_ID)
        iAdStatus = AdsLoadingStatus::Loaded;
    else if (adUnitId == ADMOB_ID.Video_RewardedVideo)
        rAdStatus = AdsLoadingStatus::Loaded;
}

void AdmobAdsManager::OnVideoAdFailedToLoad(const std::string& adUnitId, VideoLoadError e, const std::string& message) {
    info("Error loading Ad Unit: " + adUnitId + " - " + videoErrorName(e) + " - " + message);
    if (adUnitId == ADMOB_ID.Video_Interstitial_ID) {
        // Leaving the status at NoInventory rather than Loading matters most in the rewarded
        // branch below, where LoadRewardedVideo refuses to start while it reads Loading.
        iAdStatus = AdsLoadingStatus::NoInventory;
    } else if (adUnitId == ADMOB_ID.Video_RewardedVideo) {
        rAdStatus = AdsLoadingStatus::NoInventory;
        info("Ad_Failed");
    }
}

// A failed show is logged and sets the unit's status back to NotLoaded; no reward is paid and no
// other ad is tried from here.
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
        // The completion state is not consulted for the interstitial unit, so a skipped one also
        // pays a reward that is due. The flag is cleared before paying, in the same order as in
        // gameplayInterstitialClosed.
        if (RewardVideo) {
            RewardVideo = false;
            payReward();
        }
        info("Ad_completed");
    } else if (adUnitId == ADMOB_ID.Video_RewardedVideo) {
        // The rewarded unit pays only for a full view. Any other state leaves here, before both
        // the payment and the reload.
        if (completionState != VideoShowCompletionState::Completed) return;
        info("Secondary network rewarded ad completed.");
        payReward();
        info("Ad_completed");
        // The next rewarded ad is requested after the payment, and its result comes back through
        // OnVideoAdLoaded or OnVideoAdFailedToLoad.
        if (VideoAdNetwork* net = secondary()) net->load(ADMOB_ID.Video_RewardedVideo, loadListener());
    }
}
