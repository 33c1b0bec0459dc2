// The primary ad network: initialisation with adapter states, the
// full-screen formats (interstitial, rewarded, rewarded interstitial, app
// open), banners and the consent service.
//
// Completions and ad events are delivered from poll(), which the runtime
// calls once per frame on the main thread, once setEventsOnMainThread(true)
// was asked for (the game always asks, before initialising). Handles are
// shared: the game keeps them in fields, the network keeps them while it has
// events to deliver. Event callbacks are plain slots the game assigns; a
// callback that reaches a component must guard it with a Ref.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The seven banner anchors of the network.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* adPositionName(AdPosition p);

enum class AdapterState { NotReady, Ready };

// One mediation adapter as the initialisation completion reports it.
struct AdapterStatus {
    std::string className;
    AdapterState state = AdapterState::NotReady;
    std::string description;
};
// In the network's own order.
using AdapterStatusMap = std::vector<AdapterStatus>;

// Targeting of a request; the game always sends an empty one.
struct AdRequest {};

// Why a load or a show failed. Only ever turned into text for the log.
struct AdError {
    int code = 0;
    std::string message;
    std::string domain;
    std::string toString() const;
};

// What an impression earned: micros of the currency.
struct AdValue {
    std::int64_t value = 0;
    std::string currencyCode;
};

struct Reward {
    double amount = 0;
    std::string type;
};

// Events common to every full-screen format, in the order the network sends
// them for a show: opened, impression, paid, (reward), closed; or failed.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    // False once shown, destroyed or expired on the network's side.
    virtual bool canShowAd() const = 0;
    virtual void destroy() = 0;
    // A description of the serving network and unit, for the log.
    virtual std::string responseInfo() const = 0;

    std::function<void(const AdValue&)> onAdPaid;
    std::function<void()> onAdImpressionRecorded;
    std::function<void()> onAdClicked;
    std::function<void()> onAdFullScreenContentOpened;
    std::function<void()> onAdFullScreenContentClosed;
    std::function<void(const AdError&)> onAdFullScreenContentFailed;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

class RewardedAd : public FullScreenAd {
public:
    // onReward runs when the player has watched enough to earn the reward,
    // before the closed event.
    virtual void show(std::function<void(const Reward&)> onReward) = 0;
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    virtual void show(std::function<void(const Reward&)> onReward) = 0;
};

enum class AdSize { Banner, MediumRectangle };

class BannerView {
public:
    virtual ~BannerView() = default;
    // Calls on a destroyed banner throw std::logic_error, as the network's do.
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setPosition(AdPosition position) = 0;
    virtual void destroy() = 0;
    virtual std::string responseInfo() const = 0;

    std::function<void()> onBannerAdLoaded;
    std::function<void(const AdError&)> onBannerAdLoadFailed;
};

// A load completion receives an ad, or an error, or (a fault of the network)
// neither.
template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

// ---------------------------------------------------------------------------
// The consent service.

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings consentDebugSettings;
};

struct FormError {
    int errorCode = 0;
    std::string message;
    std::string toString() const;
};

class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    // The completion runs when the player has closed the form.
    virtual void show(std::function<void(std::optional<FormError>)> done) = 0;
};

class ConsentService {
public:
    virtual ~ConsentService() = default;
    virtual void update(const ConsentRequestParameters& parameters,
                        std::function<void(std::optional<FormError>)> done) = 0;
    // Meaningful once an update has completed.
    virtual bool isConsentFormAvailable() const = 0;
    virtual ConsentStatus consentStatus() const = 0;
    virtual void loadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) = 0;
};

// ---------------------------------------------------------------------------

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    // Deliver completions and events on the main thread (from poll()).
    virtual void setEventsOnMainThread(bool on) = 0;
    virtual void initialize(std::function<void(const AdapterStatusMap&)> done) = 0;

    virtual void loadInterstitial(std::string_view unitId, const AdRequest& request,
                                  AdLoadCallback<InterstitialAd> done) = 0;
    virtual void loadRewarded(std::string_view unitId, const AdRequest& request, AdLoadCallback<RewardedAd> done) = 0;
    virtual void loadRewardedInterstitial(std::string_view unitId, const AdRequest& request,
                                          AdLoadCallback<RewardedInterstitialAd> done) = 0;
    virtual void loadAppOpen(std::string_view unitId, const AdRequest& request, AdLoadCallback<AppOpenAd> done) = 0;
    // A banner that shows nothing until it is loaded.
    virtual std::shared_ptr<BannerView> createBanner(std::string_view unitId, AdSize size, AdPosition position) = 0;

    virtual ConsentService& consent() = 0;

    // Called once per frame by the runtime: delivers what is due.
    virtual void poll() = 0;
};
