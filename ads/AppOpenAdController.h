// Keeps one app-open ad of the primary network loaded (valid 4 hours) and
// shows it when the player returns to the app, unless the return comes from
// closing one of the game's own full-screen ads (AdShowing).
#pragma once

#include <memory>
#include <string>

#include "ads/FullScreenSlot.h"
#include "platform/ad_network.h"
#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/local_clock.h"

class AppOpenAdController : public Component {
public:
    AppOpenAdController();

    std::string _adUnitId;
    // Set by the ad manager just before it shows a full-screen ad; the next resume consumes it.
    bool AdShowing = false;
    // The latest created controller.
    static Ref<AppOpenAdController> Instance;

    static constexpr int kExpiryHours = 4;
    static constexpr const char* kDefaultUnitId = "primary-app-open-test-unit";

    void onCreate() override;
    void onAppPause(bool paused) override;

    // Loads a new app-open ad, replacing the held one.
    void LoadAppOpenAd();
    // Shows the held ad if it can show; otherwise logs that it is not ready.
    void ShowAppOpenAd();
    // Held, showable and not yet expired by the local clock.
    bool IsAdAvailable() const;

    static void declare(ClassDecl<AppOpenAdController>& d);

private:
    using Slot = ad_support::FullScreenSlot<AppOpenAdController, AppOpenAd>;
    static const Slot slot;
    void startExpiry();

    std::shared_ptr<AppOpenAd> appOpenAd;
    LocalDateTime _expireTime;
};
