// The primary ad network as the desktop and headless hosts run it: no
// servers, the same contract. Loads fill, find no inventory or fail after a
// latency; a shown ad sends opened, impression and paid at once, then after
// its running time the reward (rewarded formats, unless skipped) and closed.
// Everything is delivered from poll() on the main thread, timed on unscaled
// time. QA configures fill, latency, running time, the next show's outcome,
// the adapter map and the consent service.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ad_network.h"
#include "services/due_queue.h"

namespace services_impl {
struct SimulatedAdNetworkAccess;

enum class AdFill { Fill, Empty, Error, Nothing };  // Nothing: a faulty completion with neither ad nor error
enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen, Banner };
enum class ShowOutcome { Complete, Skip };
const char* adFormatName(AdFormat f);

// The outcome of the next shown ad, shared by both simulated networks so
// that "the next ad" means the next one of either.
struct NextShow {
    ShowOutcome outcome = ShowOutcome::Complete;
    // The outcome for one show, then back to Complete.
    ShowOutcome take() { return std::exchange(outcome, ShowOutcome::Complete); }
};

class SimulatedAdNetwork final : public AdNetwork {
public:
    struct LoadRecord {
        AdFormat format;
        std::string unitId;
    };
    // What is on screen now, for the window host's overlay.
    struct Showing {
        AdFormat format;
        std::string unitId;
    };
    struct FormResult {
        std::optional<FormError> error;
        ConsentStatus statusAfter = ConsentStatus::Obtained;
    };

    SimulatedAdNetwork();
    ~SimulatedAdNetwork() override;

    // --- configuration (QA, tests) ---
    void setFill(AdFill fill);                   // every format
    void setFill(AdFormat format, AdFill fill);  // one format
    void setLatency(double seconds) { latency_ = seconds; }
    void setShowSeconds(double seconds) { showSeconds_ = seconds; }
    void setNextShow(NextShow* shared) { next_ = shared ? shared : &ownNext_; }
    void setNextOutcome(ShowOutcome o) { next_->outcome = o; }
    // A frequency cap as a network's dashboard sets one: an interstitial
    // asked to show within `seconds` of the last one shown fails to open
    // ("Frequency capped"), and stays loaded for a later moment. 0: no cap.
    void setInterstitialGap(double seconds) { interstitialGap_ = seconds; }
    double interstitialGap() const { return interstitialGap_; }
    // The next show of a full-screen ad fails to open.
    void failNextShow(bool on = true) { failNextShow_ = on; }
    void setAdapters(AdapterStatusMap adapters) { adapters_ = std::move(adapters); }
    void setPaid(AdValue v) { paid_ = std::move(v); }
    void setTimeSource(std::function<double()> now) { queue_.setTimeSource(std::move(now)); }
    // Told true when a full-screen ad takes the screen and false when it has
    // closed, as the app is paused and resumed around a real one.
    void setAppPauseHook(std::function<void(bool paused)> hook) { pauseHook_ = std::move(hook); }
    // A player at a window: a shown ad and the consent form stay on screen
    // until finishShow / finishForm, instead of ending after their running
    // time; the player, not the next-show outcome, decides a reward.
    void setPlayerCloses(bool on) { playerCloses_ = on; }
    // Ends the full-screen ad on screen (its closed event, and the reward of
    // a rewarded format when completed) at the next poll; false when none is held open.
    bool finishShow(ShowOutcome outcome);
    // The player closed the consent form on screen, consenting or not; false when none is held open.
    bool finishForm(bool consented);
    bool formShowing() const { return static_cast<bool>(pendingForm_); }

    // Consent service.
    void setConsentStatus(ConsentStatus s) { consentStatus_ = s; }
    void setConsentFormAvailable(bool on) { formAvailable_ = on; }
    void setConsentUpdateError(std::optional<FormError> e) { updateError_ = std::move(e); }
    void setConsentFormLoadError(std::optional<FormError> e) { formLoadError_ = std::move(e); }
    // Results of the next form shows, in order; when none is queued the
    // player gives consent (status obtained).
    void queueFormResult(FormResult r) { formResults_.push_back(std::move(r)); }

    // --- observation ---
    const std::vector<LoadRecord>& loads() const { return loads_; }
    bool eventsOnMainThread() const { return mainThread_; }
    int initializeCalls() const { return initCalls_; }
    const std::optional<Showing>& showing() const { return showing_; }
    int showCount() const { return shows_; }
    int formShows() const { return formShows_; }
    const std::optional<ConsentRequestParameters>& lastConsentRequest() const { return consentRequest_; }
    // Banners created and not destroyed, with their state.
    struct BannerState {
        std::string unitId;
        AdSize size;
        AdPosition position;
        bool loaded;
        bool visible;
    };
    std::vector<BannerState> banners() const;

    // --- AdNetwork ---
    void setEventsOnMainThread(bool on) override { mainThread_ = on; }
    void initialize(std::function<void(const AdapterStatusMap&)> done) override;
    void loadInterstitial(std::string_view unitId, const AdRequest&, AdLoadCallback<InterstitialAd> done) override;
    void loadRewarded(std::string_view unitId, const AdRequest&, AdLoadCallback<RewardedAd> done) override;
    void loadRewardedInterstitial(std::string_view unitId, const AdRequest&,
                                  AdLoadCallback<RewardedInterstitialAd> done) override;
    void loadAppOpen(std::string_view unitId, const AdRequest&, AdLoadCallback<AppOpenAd> done) override;
    std::shared_ptr<BannerView> createBanner(std::string_view unitId, AdSize size, AdPosition position) override;
    ConsentService& consent() override;
    void poll() override { queue_.poll(); }
    // A new process: nothing queued is delivered, nothing is on screen; the configuration stays.
    void restart();

    class Ad;
    class Banner;
    class Consent;

private:
    friend struct SimulatedAdNetworkAccess;
    template <class Impl, class Base>
    void load(AdFormat format, std::string_view unitId, AdLoadCallback<Base> done);
    AdFill fillOf(AdFormat f) const { return fill_[static_cast<int>(f)]; }
    // A show asked of an ad: schedules its events.
    void show(const std::shared_ptr<Ad>& ad, std::function<void(const Reward&)> onReward);

    DueQueue queue_;
    AdFill fill_[5] = {AdFill::Fill, AdFill::Fill, AdFill::Fill, AdFill::Fill, AdFill::Fill};
    double latency_ = 0.25;
    double showSeconds_ = 0.5;
    double interstitialGap_ = 0;
    std::optional<double> lastInterstitialAt_;  // queue time of the latest interstitial shown
    NextShow ownNext_;
    NextShow* next_ = &ownNext_;
    bool failNextShow_ = false;
    AdapterStatusMap adapters_;
    AdValue paid_{1250, "USD"};
    std::function<void(bool)> pauseHook_;
    bool mainThread_ = false;
    int initCalls_ = 0;
    int shows_ = 0;
    int formShows_ = 0;
    std::vector<LoadRecord> loads_;
    std::optional<Showing> showing_;
    bool playerCloses_ = false;
    std::function<void(bool earned)> pendingClose_;
    std::function<void(bool consented)> pendingForm_;
    std::vector<std::weak_ptr<Banner>> banners_;

    ConsentStatus consentStatus_ = ConsentStatus::NotRequired;
    bool formAvailable_ = false;
    std::optional<FormError> updateError_;
    std::optional<FormError> formLoadError_;
    std::deque<FormResult> formResults_;
    std::optional<ConsentRequestParameters> consentRequest_;
    std::unique_ptr<Consent> consent_;
    // Lets handles given to the game reach a network that may be gone.
    std::shared_ptr<SimulatedAdNetwork*> self_;
};

}  // namespace services_impl
