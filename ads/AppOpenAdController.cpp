#include "ads/AppOpenAdController.h"

#include "ads/AdSupport.h"
#include "platform/process_state.h"
#include "platform/services.h"

using namespace ad_support;

Ref<AppOpenAdController> AppOpenAdController::Instance;

THROTTLE_ON_RESET(AppOpenAdController) { AppOpenAdController::Instance.reset(); }

namespace {
LocalDateTime localNow() { return services().localClock ? services().localClock->now() : LocalDateTime{}; }
}  // namespace

AppOpenAdController::AppOpenAdController() : _adUnitId(kDefaultUnitId) {}

void AppOpenAdController::onCreate() { Instance = this; }

void AppOpenAdController::LoadAppOpenAd() {
    if (appOpenAd) {
        appOpenAd->destroy();
        appOpenAd.reset();
    }
    info("Loading the app open ad.");
    AdNetwork* net = primary();
    if (!net) return;
    Ref<AppOpenAdController> self(this);
    net->loadAppOpen(_adUnitId, AdRequest{}, [self](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> err) {
        AppOpenAdController* c = self.get();
        if (!c) return;
        if (ad && !err) {
            info("App open ad loaded with response : " + ad->responseInfo());
            c->_expireTime = localtime_calc::fromSeconds(localtime_calc::toSeconds(localNow()) +
                                                         static_cast<std::int64_t>(kExpiryHours) * 3600);
            c->appOpenAd = ad;
            c->registerEvents(*ad);
        } else {
            error("app open ad failed to load an ad with error : " + (err ? err->toString() : std::string()));
        }
    });
}

void AppOpenAdController::registerEvents(AppOpenAd& ad) {
    Ref<AppOpenAdController> self(this);
    ad.onAdPaid = [](const AdValue& v) { info(paidLine("App open ad", v)); };
    ad.onAdImpressionRecorded = [] { info("App open ad recorded an impression."); };
    ad.onAdClicked = [] { info("App open ad was clicked."); };
    ad.onAdFullScreenContentOpened = [] { info("App open ad full screen content opened."); };
    ad.onAdFullScreenContentClosed = [self] {
        if (AppOpenAdController* c = self.get()) c->LoadAppOpenAd();
        info("App open ad full screen content closed.");
    };
    ad.onAdFullScreenContentFailed = [self](const AdError& e) {
        error("App open ad failed to open full screen content with error : " + e.toString());
        if (AppOpenAdController* c = self.get()) c->LoadAppOpenAd();
    };
}

void AppOpenAdController::onAppPause(bool paused) {
    if (paused) return;
    bool returningFromOurAd = AdShowing;
    AdShowing = false;
    if (returningFromOurAd) return;
    if (IsAdAvailable()) ShowAppOpenAd();
}

bool AppOpenAdController::IsAdAvailable() const {
    return appOpenAd && appOpenAd->canShowAd() &&
           localtime_calc::toSeconds(localNow()) < localtime_calc::toSeconds(_expireTime);
}

void AppOpenAdController::ShowAppOpenAd() {
    if (appOpenAd && appOpenAd->canShowAd()) {
        info("Showing app open ad.");
        appOpenAd->show();
    } else {
        error("App open ad is not ready yet.");
    }
}

void AppOpenAdController::declare(ClassDecl<AppOpenAdController>& d) {
    d.field("_adUnitId", &AppOpenAdController::_adUnitId)
        .field("AdShowing", &AppOpenAdController::AdShowing)
        .method("LoadAppOpenAd", &AppOpenAdController::LoadAppOpenAd)
        .method("ShowAppOpenAd", &AppOpenAdController::ShowAppOpenAd);
}

THROTTLE_COMPONENT(AppOpenAdController)
