/*
 * Simulates an ad network whose callbacks run from queue_, later than the call that asked for
 * them. A load fixes its outcome when asked and later hands over an ad. Showing that ad goes
 * through present to SimulatedAdNetwork::show, which lets one full-screen ad run at a time and
 * marks it in showing_. The closing step comes from a timer or, with playerCloses_, from
 * finishShow; consent forms have the same two routes, with finishForm as the second.
 */
#include "services/sim_ad_network.h"

#include <stdexcept>
#include <utility>

namespace services_impl {

const char* adFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded interstitial";
        case AdFormat::AppOpen:
            return "app open";
        case AdFormat::Banner:
            return "banner";
    }
    return "?";
}

namespace {
std::string responseText(AdFormat f, const std::string& unit) {
    return std::string("simulated primary network, ") + adFormatName(f) + " unit '" + unit + "'";
}

// Calls a slot through a copy: the game may reassign it or drop the ad inside.
template <class F, class... A>
void fire(const F& slot, A&&... args) {
    F copy = slot;
    if (copy) copy(std::forward<A>(args)...);
}
}  // namespace

// The state every simulated full-screen ad shares, whatever its format.
class SimulatedAdNetwork::Ad {
public:
    Ad(AdFormat f, std::string unit, std::weak_ptr<SimulatedAdNetwork*> net, FullScreenAd& events)
        : format(f), unitId(std::move(unit)), network(std::move(net)), slots(events) {}
    virtual ~Ad() = default;
    // An ad is good for one show: shown is set when the show starts and is not reset.
    bool canShow() const { return !shown && !destroyed; }
    // Gives the network a shared owner of the ad, so queued events still have their target after
    // the game lets go of its pointer.
    virtual std::shared_ptr<Ad> keepAlive() = 0;

    AdFormat format;
    std::string unitId;
    // Refers to a cell holding the network's address, not to the network itself, so an ad can
    // outlive the network and still find out that it is gone.
    std::weak_ptr<SimulatedAdNetwork*> network;
    // The ad object itself, seen as FullScreenAd: the network fires its callbacks through this
    // without knowing the format.
    FullScreenAd& slots;
    bool shown = false;
    bool destroyed = false;
};

namespace {
// Joins a public ad interface to the shared state, leaving the concrete classes only their form of
// show. Instances must be owned by a shared_ptr, as load makes them, or shared_from_this throws
// when the ad is shown.
template <class Base>
class SimAd : public Base, public SimulatedAdNetwork::Ad, public std::enable_shared_from_this<SimAd<Base>> {
public:
    SimAd(AdFormat f, std::string unit, std::weak_ptr<SimulatedAdNetwork*> net)
        : SimulatedAdNetwork::Ad(f, std::move(unit), std::move(net), *this) {}
    bool canShowAd() const override { return canShow(); }
    void destroy() override { destroyed = true; }
    std::string responseInfo() const override { return responseText(format, unitId); }
    std::shared_ptr<SimulatedAdNetwork::Ad> keepAlive() override { return this->shared_from_this(); }

protected:
    void present(std::function<void(const Reward&)> onReward);
};

class SimInterstitial final : public SimAd<InterstitialAd> {
public:
    using SimAd::SimAd;
    void show() override { present({}); }
};
class SimAppOpen final : public SimAd<AppOpenAd> {
public:
    using SimAd::SimAd;
    void show() override { present({}); }
};
class SimRewarded final : public SimAd<RewardedAd> {
public:
    using SimAd::SimAd;
    void show(std::function<void(const Reward&)> onReward) override { present(std::move(onReward)); }
};
class SimRewardedInterstitial final : public SimAd<RewardedInterstitialAd> {
public:
    using SimAd::SimAd;
    void show(std::function<void(const Reward&)> onReward) override { present(std::move(onReward)); }
};
}  // namespace

// A friend-free way for the ads to reach the network's show.
struct SimulatedAdNetworkAccess {
    static void show(SimulatedAdNetwork& n, const std::shared_ptr<SimulatedAdNetwork::Ad>& ad,
                     std::function<void(const Reward&)> onReward);
};

namespace {
template <class Base>
void SimAd<Base>::present(std::function<void(const Reward&)> onReward) {
    auto net = network.lock();
    // The cell may have expired, or be held elsewhere for a moment and contain null. Either way
    // the show is dropped without a failure event, as there is no queue left to send it.
    if (!net || !*net) return;
    SimulatedAdNetworkAccess::show(**net, keepAlive(), std::move(onReward));
}
}  // namespace

// Refers to the network directly, unlike the full-screen ads, so loadAd may be called only while
// the network lives. It must also be owned by a shared_ptr, because loadAd takes a weak pointer to
// itself.
class SimulatedAdNetwork::Banner final : public BannerView, public std::enable_shared_from_this<Banner> {
public:
    Banner(SimulatedAdNetwork& n, std::string unit, AdSize s, AdPosition p)
        : net(n), unitId(std::move(unit)), size(s), position(p) {}

    void loadAd(const AdRequest&) override {
        check();
        // Read now and carried into the queued call, so a setFill during the latency does not
        // change a load under way.
        AdFill fill = net.fillOf(AdFormat::Banner);
        net.loads_.push_back({AdFormat::Banner, unitId});
        // Weak, so a pending load does not keep a dropped banner alive.
        std::weak_ptr<Banner> weak = shared_from_this();
        net.queue_.after(net.latency_, [weak, fill] {
            auto b = weak.lock();
            if (!b || b->destroyed) return;
            if (fill == AdFill::Fill) {
                b->loaded = true;
                b->visible = true;  // a banner appears once it has an ad, unless hidden
                fire(b->onBannerAdLoaded);
            } else {
                // Empty gives code 3. Error and Nothing both end here with code 0, so a banner
                // load without an ad reports an error in each case.
                fire(b->onBannerAdLoadFailed,
                     AdError{fill == AdFill::Empty ? 3 : 0, fill == AdFill::Empty ? "No fill." : "Internal error.",
                             "simulated"});
            }
        });
    }
    void show() override {
        check();
        visible = true;
    }
    void hide() override {
        check();
        visible = false;
    }
    void setPosition(AdPosition p) override {
        check();
        position = p;
    }
    void destroy() override {
        destroyed = true;
        visible = false;
    }
    std::string responseInfo() const override { return responseText(AdFormat::Banner, unitId); }

    SimulatedAdNetwork& net;
    std::string unitId;
    AdSize size;
    AdPosition position;
    bool loaded = false;
    bool visible = false;
    bool destroyed = false;

private:
    // Loading, showing, hiding or moving a destroyed banner throws. destroy does not check, so
    // calling it twice is harmless.
    void check() const {
        if (destroyed) throw std::logic_error("the banner view has been destroyed");
    }
};

class SimulatedAdNetwork::Consent final : public ConsentService {
public:
    explicit Consent(SimulatedAdNetwork& n) : net(n) {}

    class Form final : public ConsentForm {
    public:
        explicit Form(SimulatedAdNetwork& n) : net(n) {}
        void show(std::function<void(std::optional<FormError>)> done) override {
            ++net.formShows_;
            if (net.playerCloses_) {
                // Parked until finishForm brings the player's choice. The status changes before
                // done runs, so the callback already reads the new one; a refusal sets Required
                // and passes no error.
                net.pendingForm_ = [n = &net, done = std::move(done)](bool consented) {
                    n->consentStatus_ = consented ? ConsentStatus::Obtained : ConsentStatus::Required;
                    if (done) done(std::nullopt);
                };
                return;
            }
            net.queue_.after(net.showSeconds_, [n = &net, done = std::move(done)] {
                FormResult r;
                // Results are taken in order as forms close, not as they open. With none left, a
                // default FormResult decides the status and error.
                if (!n->formResults_.empty()) {
                    r = n->formResults_.front();
                    n->formResults_.pop_front();
                }
                n->consentStatus_ = r.statusAfter;
                if (done) done(r.error);
            });
        }
        SimulatedAdNetwork& net;
    };

    void update(const ConsentRequestParameters& p, std::function<void(std::optional<FormError>)> done) override {
        net.consentRequest_ = p;
        // updateError_ is read when the call runs, so it can still be changed during the latency.
        // The update itself leaves consentStatus_ as it was.
        net.queue_.after(net.latency_, [n = &net, done = std::move(done)] {
            if (done) done(n->updateError_);
        });
    }
    bool isConsentFormAvailable() const override { return net.formAvailable_; }
    ConsentStatus consentStatus() const override { return net.consentStatus_; }
    void loadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) override {
        net.queue_.after(net.latency_, [n = &net, done = std::move(done)] {
            if (!done) return;
            // The callback gets either a form or an error. formAvailable_ plays no part here;
            // callers ask isConsentFormAvailable for it.
            if (n->formLoadError_)
                done(nullptr, n->formLoadError_);
            else
                done(std::make_shared<Form>(*n), std::nullopt);
        });
    }

    SimulatedAdNetwork& net;
};

SimulatedAdNetwork::SimulatedAdNetwork()
    : adapters_{{"SimulatedMobileAds", AdapterState::Ready, "Simulated primary network"}},
      consent_(std::make_unique<Consent>(*this)),
      self_(std::make_shared<SimulatedAdNetwork*>(this)) {}

// Ads hold only weak pointers to this cell, but one may have it locked at this moment; the null
// tells that ad not to use the address.
SimulatedAdNetwork::~SimulatedAdNetwork() { *self_ = nullptr; }

void SimulatedAdNetwork::setFill(AdFill fill) {
    for (AdFill& f : fill_) f = fill;
}

// Indexed by the enum's value, so fill_ needs a slot for each AdFormat.
void SimulatedAdNetwork::setFill(AdFormat format, AdFill fill) { fill_[static_cast<int>(format)] = fill; }

std::vector<SimulatedAdNetwork::BannerState> SimulatedAdNetwork::banners() const {
    std::vector<BannerState> out;
    // Banners are held weakly: those the game dropped or destroyed are left out of the result,
    // though their entries stay in the list until restart.
    for (auto& w : banners_)
        if (auto b = w.lock(); b && !b->destroyed)
            out.push_back({b->unitId, b->size, b->position, b->loaded, b->visible});
    return out;
}

void SimulatedAdNetwork::initialize(std::function<void(const AdapterStatusMap&)> done) {
    ++initCalls_;
    queue_.after(latency_, [this, done = std::move(done)] {
        if (done) done(adapters_);
    });
}

template <class Impl, class Base>
void SimulatedAdNetwork::load(AdFormat format, std::string_view unitId, AdLoadCallback<Base> done) {
    // Copied because unitId is only a view, and the queued call may run after the caller's text is
    // gone.
    std::string unit(unitId);
    loads_.push_back({format, unit});
    // Fixed when the load is asked for, as with banners, so setFill affects later loads only.
    AdFill fill = fillOf(format);
    queue_.after(latency_, [this, format, unit, fill, done = std::move(done)] {
        if (!done) return;
        switch (fill) {
            case AdFill::Fill:
                done(std::make_shared<Impl>(format, unit, self_), std::nullopt);
                break;
            case AdFill::Empty:
                done(nullptr, AdError{3, "No fill.", "simulated"});
                break;
            case AdFill::Error:
                done(nullptr, AdError{0, "Internal error.", "simulated"});
                break;
            // Neither ad nor error is passed, so a load callback has to cope with both being
            // absent.
            case AdFill::Nothing:
                done(nullptr, std::nullopt);
                break;
        }
    });
}

void SimulatedAdNetwork::loadInterstitial(std::string_view unitId, const AdRequest&,
                                          AdLoadCallback<InterstitialAd> done) {
    load<SimInterstitial>(AdFormat::Interstitial, unitId, std::move(done));
}
void SimulatedAdNetwork::loadRewarded(std::string_view unitId, const AdRequest&, AdLoadCallback<RewardedAd> done) {
    load<SimRewarded>(AdFormat::Rewarded, unitId, std::move(done));
}
void SimulatedAdNetwork::loadRewardedInterstitial(std::string_view unitId, const AdRequest&,
                                                  AdLoadCallback<RewardedInterstitialAd> done) {
    load<SimRewardedInterstitial>(AdFormat::RewardedInterstitial, unitId, std::move(done));
}
void SimulatedAdNetwork::loadAppOpen(std::string_view unitId, const AdRequest&, AdLoadCallback<AppOpenAd> done) {
    load<SimAppOpen>(AdFormat::AppOpen, unitId, std::move(done));
}

std::shared_ptr<BannerView> SimulatedAdNetwork::createBanner(std::string_view unitId, AdSize size,
                                                             AdPosition position) {
    auto b = std::make_shared<Banner>(*this, std::string(unitId), size, position);
    banners_.push_back(b);
    return b;
}

ConsentService& SimulatedAdNetwork::consent() { return *consent_; }

// Discards queued and parked calls without running them, so loads under way bring no answer and an
// open ad sends no closed event. The load and show records stay, and so does lastInterstitialAt_,
// which keeps the frequency cap counting across a restart.
void SimulatedAdNetwork::restart() {
    queue_.clear();
    showing_.reset();
    pendingClose_ = {};
    pendingForm_ = {};
    banners_.clear();
    mainThread_ = false;
}

void SimulatedAdNetworkAccess::show(SimulatedAdNetwork& n, const std::shared_ptr<SimulatedAdNetwork::Ad>& ad,
                                    std::function<void(const Reward&)> onReward) {
    n.show(ad, std::move(onReward));
}

void SimulatedAdNetwork::show(const std::shared_ptr<Ad>& ad, std::function<void(const Reward&)> onReward) {
    // The gap runs from the start of the last interstitial; other formats neither obey nor reset
    // it. With a gap of 30 and the last one at 100, a show at 120 is capped (20 < 30) and one at
    // 130 is not.
    const bool capped = ad->format == AdFormat::Interstitial && interstitialGap_ > 0 && lastInterstitialAt_ &&
                        queue_.now() - *lastInterstitialAt_ < interstitialGap_;
    if (!ad->canShow() || failNextShow_ || showing_ || capped) {
        // The first reason that holds is the one reported. A refused ad is not marked as shown, so
        // a fresh one can be tried again.
        std::string why = showing_ ? "Another ad is already showing."
                          : capped ? "Frequency capped: an interstitial was shown less than " +
                                         std::to_string(static_cast<int>(interstitialGap_)) + " s ago."
                          : ad->shown     ? "The ad has already been shown."
                          : ad->destroyed ? "The ad has been destroyed."
                                          : "The ad failed to present.";
        // A refusal uses up the planned failure, whatever else caused it, unless the cap applied;
        // then the failure waits for a later show.
        if (!capped) failNextShow_ = false;
        queue_.after(0, [ad, why] { fire(ad->slots.onAdFullScreenContentFailed, AdError{1, why, "simulated"}); });
        return;
    }
    ad->shown = true;
    ++shows_;
    if (ad->format == AdFormat::Interstitial) lastInterstitialAt_ = queue_.now();
    // Set at once and not in the queued opening, so a second show before the next poll is already
    // refused.
    showing_ = Showing{ad->format, ad->unitId};
    const bool rewarded = ad->format == AdFormat::Rewarded || ad->format == AdFormat::RewardedInterstitial;
    // Drawn only after the checks, so a refused show uses up no outcome. With playerCloses_ one is
    // still drawn, but the outcome given to finishShow decides.
    const bool earned = next_->take() == ShowOutcome::Complete;
    queue_.after(0, [this, ad] {
        // Runs even when the ad was destroyed in the meantime, because the closing step calls the
        // hook with false in that case too.
        if (pauseHook_) pauseHook_(true);
        if (ad->destroyed) return;
        fire(ad->slots.onAdFullScreenContentOpened);
        fire(ad->slots.onAdImpressionRecorded);
        fire(ad->slots.onAdPaid, paid_);
    });
    // showing_ is cleared first, so the game can show the next ad from its reward or closed
    // callback; that ad opens at a later poll, after the hook below has run. The reward comes
    // before the closed event, and a destroyed ad gets neither.
    auto close = [this, ad, rewarded, onReward = std::move(onReward)](bool completed) {
        showing_.reset();
        if (!ad->destroyed) {
            if (rewarded && completed && onReward) onReward(Reward{10, "coins"});
            fire(ad->slots.onAdFullScreenContentClosed);
        }
        if (pauseHook_) pauseHook_(false);
    };
    if (playerCloses_)
        pendingClose_ = std::move(close);
    else
        queue_.after(showSeconds_, [close = std::move(close), earned] { close(earned); });
}

bool SimulatedAdNetwork::finishShow(ShowOutcome outcome) {
    // Nothing waits for the player: no ad is up, or the one showing closes by its timer.
    if (!pendingClose_) return false;
    // The exchange empties pendingClose_ right away, so a second call returns false and the ad
    // closes once. showing_ stays set until the queued close runs, and other shows are refused
    // until then.
    queue_.after(0, [close = std::exchange(pendingClose_, {}), outcome] { close(outcome == ShowOutcome::Complete); });
    return true;
}

bool SimulatedAdNetwork::finishForm(bool consented) {
    if (!pendingForm_) return false;
    // Taken out at once, as in finishShow, so one form gets one answer; the status changes only
    // when the queued call runs.
    queue_.after(0, [done = std::exchange(pendingForm_, {}), consented] { done(consented); });
    return true;
}

}  // namespace services_impl
