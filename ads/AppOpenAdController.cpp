/*
 * Wires one app-open ad into the shared full-screen slot and decides on resume whether to show it.
 * LoadAppOpenAd asks the slot for an ad, startExpiry stamps its end of life as it arrives, and
 * onAppPause shows it while it is still valid. The slot calls LoadAppOpenAd again after a close or
 * a failed show, so the cycle feeds itself.
 */
#include "ads/AppOpenAdController.h"

#include "ads/AdSupport.h"
#include "platform/process_state.h"
#include "platform/services.h"

using namespace ad_support;

Ref<AppOpenAdController> AppOpenAdController::Instance;

THROTTLE_ON_RESET(AppOpenAdController) { AppOpenAdController::Instance.reset(); }

namespace {
// With no clock service each call gives the same default time, so time stands still for the expiry
// check.
LocalDateTime localNow() { return services().localClock ? services().localClock->now() : LocalDateTime{}; }
}  // namespace

AppOpenAdController::AppOpenAdController() : _adUnitId(kDefaultUnitId) {}

void AppOpenAdController::onCreate() { Instance = this; }

// Replaced without a line; a close or a failed show loads the next one, and
// its show is not one of the game's own ads to the resume check.
const AppOpenAdController::Slot AppOpenAdController::slot{
    {.subject = "App open ad",
     .loading = "Loading the app open ad.",
     .showing = "Showing app open ad.",
     .loadFailed = "app open ad failed to load an ad with error : ",
     .replacedSilently = true,
     .nothingIsFailure = true,
     .marksShowing = false,
     .closedLineFirst = false,
     .reactsToFailedShow = true},
    &AppOpenAdController::appOpenAd,
    &AppOpenAdController::LoadAppOpenAd,
    &AppOpenAdController::startExpiry};

void AppOpenAdController::LoadAppOpenAd() { slot.load(*this, primary(), _adUnitId); }

void AppOpenAdController::startExpiry() {
    // Runs as the ad arrives, so the wait for the load does not count. An ad arriving at 22:30
    // gets 22:30 plus 4 * 3600 = 14400 seconds, which is 02:30 the next day.
    _expireTime = localtime_calc::fromSeconds(localtime_calc::toSeconds(localNow()) +
                                              static_cast<std::int64_t>(kExpiryHours) * 3600);
}

void AppOpenAdController::onAppPause(bool paused) {
    if (paused) return;
    // Copied before it is cleared, since the test below still needs the old value. A pause returns
    // earlier and leaves the flag for the resume.
    bool returningFromOurAd = AdShowing;
    AdShowing = false;
    if (returningFromOurAd) return;
    if (IsAdAvailable()) ShowAppOpenAd();
}

bool AppOpenAdController::IsAdAvailable() const {
    // The comparison is strict: in the expiry second itself the ad no longer counts as available.
    return slot.ready(*this) && localtime_calc::toSeconds(localNow()) < localtime_calc::toSeconds(_expireTime);
}

void AppOpenAdController::ShowAppOpenAd() {
    if (!slot.show(*this)) error("App open ad is not ready yet.");
}

void AppOpenAdController::declare(ClassDecl<AppOpenAdController>& d) {
    d.field("_adUnitId", &AppOpenAdController::_adUnitId)
        .field("AdShowing", &AppOpenAdController::AdShowing)
        .method("LoadAppOpenAd", &AppOpenAdController::LoadAppOpenAd)
        .method("ShowAppOpenAd", &AppOpenAdController::ShowAppOpenAd);
}

THROTTLE_COMPONENT(AppOpenAdController)
