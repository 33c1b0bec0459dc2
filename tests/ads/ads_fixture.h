// A headless app with the simulated ad networks installed, and an ad
// manager built in a few lines:
//
//   TEST_F(AdsTest, Something) {
//       auto* m = manager();          // live and test unit ids, the overlay, an app-open controller
//       start();
//       settle();                     // both networks initialised, the first loads done
//   }
#pragma once

#include <string>

#include "ads/AdmobAdsManager.h"
#include "ads/AppOpenAdController.h"
#include "ads/LoadingAds.h"
#include "services/ad_simulation.h"
#include "tests/support/fixture.h"

// Counts the rewards paid to it.
class AdsRewardProbe : public Component {
public:
    int paid = 0;
    void Pay() { ++paid; }
    RewardUserDelegate delegate() { return RewardUserDelegate(this, &AdsRewardProbe::Pay); }
    static void declare(ClassDecl<AdsRewardProbe>& d) { d.method("Pay", &AdsRewardProbe::Pay); }
};

class AdsTest : public RuntimeTest {
protected:
    services_impl::AdSimulation sim;

    void SetUp() override {
        ProcessState::resetAll();
        Services s = adapters();
        s.ads = &sim.primary();
        s.videoAds = &sim.secondary();
        rt = std::make_unique<engine::Runtime>(s);
        // A shown ad takes the app to the background, as on a phone.
        sim.setAppPauseHook([this](bool paused) { rt->pause(paused); });
    }

    static ADMobID ids(const std::string& set) {
        ADMobID id;
        id.VideoAppId = set + "-video-app";
        id.Video_Interstitial_ID = set + "-video-interstitial";
        id.Video_RewardedVideo = set + "-video-rewarded";
        id.AdmobAPPID = set + "-app";
        id.Intersitial = set + "-interstitial";
        id.Intersitial_MainMenu = set + "-interstitial-menu";
        id.SmallBanner_L = set + "-small-left";
        id.SmallBanner_R = set + "-small-right";
        id.MediumBanner = set + "-medium-banner";
        id.RewardedVideo = set + "-rewarded";
        id.RewardedInt = set + "-rewarded-interstitial";
        return id;
    }

    // The manager with its overlay and, unless told otherwise, an app-open controller.
    AdmobAdsManager* manager(bool testMode = false, bool withAppOpen = true, bool switchableLines = true) {
        auto* o = object("AdManager");
        auto* m = add<AdmobAdsManager>(o);
        m->AndroidAdmob_ID = ids("live");
        m->TestAdmob_ID = ids("test");
        m->EnableTestModeAds = testMode;
        m->DisableDebugLogs = !switchableLines;
        auto* overlay = object("Loading", o, false);
        add<LoadingAds>(overlay)->handler = m;
        m->Loading = overlay;
        if (withAppOpen) appOpen = add<AppOpenAdController>(object("AppOpen"));
        reward = add<AdsRewardProbe>(object("Screen"));
        return m;
    }

    // Long enough for every pending latency and show of the networks.
    void settle() { seconds(2.0f); }

    int loadsOf(services_impl::AdFormat f) const {
        int n = 0;
        for (auto& l : sim.primary().loads())
            if (l.format == f) ++n;
        return n;
    }
    int linesWith(const std::string& text) const {
        int n = 0;
        for (auto& l : log.lines())
            if (l.text.find(text) != std::string::npos) ++n;
        return n;
    }

    AppOpenAdController* appOpen = nullptr;
    AdsRewardProbe* reward = nullptr;
};
