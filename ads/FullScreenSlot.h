// One full-screen ad a component keeps: its load, its replacement, its show
// and the events it logs. The placements (the two interstitials, the two
// rewarded formats, the app-open ad) differ only in the texts and switches
// of a FullScreenFormat and in what their owner does once an ad has closed,
// so each is one FullScreenSlot constant and no code of its own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ads/AdSupport.h"
#include "platform/ad_network.h"
#include "platform/lifetime.h"

namespace ad_support {

// How one placement speaks in the log and treats its ad. Every line begins
// with `subject` or names it; the texts left empty follow from it.
struct FullScreenFormat {
    std::string_view subject = {};  // "Interstitial ad"
    std::string_view loading = {};  // before each load; empty: "Loading interstitial ad."
    std::string_view showing = {};  // before a show; empty: none
    // The start of a load-error line; empty: "Interstitial ad failed to load an ad with error : ".
    std::string_view loadFailed = {};
    bool replacedSilently = false;  // a held ad is replaced without "Destroying interstitial ad."
    bool failuresAsErrors = true;   // load failures as error lines, else info lines
    // Neither ad nor error: the load-error line without error text, else
    // "Unexpected error: Interstitial load event fired with null ad and null error.".
    bool nothingIsFailure = false;
    bool marksShowing = true;         // a show tells the app-open controller the next resume is ours
    bool closedLineFirst = true;      // the closed line before the owner's reaction, else after it
    bool reactsToFailedShow = false;  // the owner's reaction also follows a show that failed to open
    // The reward line of a rewarded format; null for the others.
    std::string (*rewardLine)(const Reward&) = nullptr;

    // The subject as it stands within a line: "interstitial ad".
    std::string inLine() const {
        std::string s(subject);
        if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
        return s;
    }
};

// Releases a held ad or banner: the line (if any), destroy, clear.
template <class Held>
void release(std::shared_ptr<Held>& held, std::string_view line) {
    if (!held) return;
    if (!line.empty()) info(line);
    held->destroy();
    held.reset();
}

// A placement of `Owner` holding an `Ad` in the field `held`. Callbacks reach
// the owner through a Ref: a completion or event after it is gone does nothing.
template <class Owner, class Ad>
struct FullScreenSlot {
    FullScreenFormat format;
    std::shared_ptr<Ad> Owner::*held;
    void (Owner::*afterClose)();           // the owner's reaction once its ad has closed
    void (Owner::*afterLoad)() = nullptr;  // the owner's step as an ad arrives, before it is held

    // An ad is held and the network says it can show.
    bool ready(const Owner& o) const {
        const std::shared_ptr<Ad>& ad = o.*held;
        return ad && ad->canShowAd();
    }

    void destroy(Owner& o) const {
        release(o.*held, format.replacedSilently ? std::string() : "Destroying " + format.inLine() + ".");
    }

    // Replaces the held ad with a new load of `unitId`; without a network only
    // the old ad goes (the owner's guards decide whether to get this far).
    void load(Owner& o, AdNetwork* net, std::string_view unitId) const {
        destroy(o);
        info(format.loading.empty() ? "Loading " + format.inLine() + "." : std::string(format.loading));
        if (!net) return;
        Ref<Owner> self(&o);
        AdLoadCallback<Ad> done = [self, slot = *this](std::shared_ptr<Ad> ad, std::optional<AdError> err) {
            if (Owner* owner = self.get()) slot.loaded(*owner, std::move(ad), err);
        };
        request(*net, unitId, std::move(done));
    }

    // Shows the held ad if it can show (a rewarded format passes its reward
    // handler); false when there was nothing to show.
    template <class... OnReward>
    bool show(Owner& o, OnReward&&... onReward) const {
        if (!ready(o)) return false;
        if (!format.showing.empty()) info(format.showing);
        if (format.marksShowing) markAdShowing();
        (o.*held)->show(std::forward<OnReward>(onReward)...);
        return true;
    }

    // Logs the ad's events and hands its end to the owner.
    void listen(Owner& o, Ad& ad) const {
        const std::string subject(format.subject);
        ad.onAdPaid = [subject](const AdValue& v) { info(paidLine(subject, v)); };
        ad.onAdImpressionRecorded = [subject] { info(subject + " recorded an impression."); };
        ad.onAdClicked = [subject] { info(subject + " was clicked."); };
        ad.onAdFullScreenContentOpened = [subject] { info(subject + " full screen content opened."); };
        Ref<Owner> self(&o);
        const FullScreenSlot slot = *this;
        ad.onAdFullScreenContentClosed = [self, slot, subject] {
            const std::string line = subject + " full screen content closed.";
            if (slot.format.closedLineFirst) info(line);
            if (Owner* owner = self.get()) (owner->*slot.afterClose)();
            if (!slot.format.closedLineFirst) info(line);
        };
        ad.onAdFullScreenContentFailed = [self, slot, subject](const AdError& e) {
            error(subject + " failed to open full screen content with error : " + e.toString());
            if (Owner* owner = self.get(); owner && slot.format.reactsToFailedShow) (owner->*slot.afterClose)();
        };
    }

private:
    void loaded(Owner& o, std::shared_ptr<Ad> ad, const std::optional<AdError>& err) const {
        const std::string subject(format.subject);
        if (err || !ad) {
            const std::string failed = format.loadFailed.empty() ? subject + " failed to load an ad with error : "
                                                                 : std::string(format.loadFailed);
            std::string line;
            if (err)
                line = failed + err->toString();
            else if (format.nothingIsFailure)
                line = failed;
            else
                line = "Unexpected error: " + subject.substr(0, subject.rfind(" ad")) +
                       " load event fired with null ad and null error.";
            format.failuresAsErrors ? error(line) : info(line);
            return;
        }
        info(subject + " loaded with response : " + ad->responseInfo());
        if (afterLoad) (o.*afterLoad)();
        o.*held = ad;
        listen(o, *ad);
    }

    static void request(AdNetwork& net, std::string_view unitId, AdLoadCallback<Ad> done) {
        if constexpr (std::is_same_v<Ad, InterstitialAd>)
            net.loadInterstitial(unitId, AdRequest{}, std::move(done));
        else if constexpr (std::is_same_v<Ad, RewardedAd>)
            net.loadRewarded(unitId, AdRequest{}, std::move(done));
        else if constexpr (std::is_same_v<Ad, RewardedInterstitialAd>)
            net.loadRewardedInterstitial(unitId, AdRequest{}, std::move(done));
        else
            net.loadAppOpen(unitId, AdRequest{}, std::move(done));
    }
};

}  // namespace ad_support
