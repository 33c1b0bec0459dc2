// The advertising objects of a first screen, read from screen data and run
// together: both networks, the overlay, app-open, consent and the
// cross-promotion tile over a scripted web service.
#include <gtest/gtest.h>

#include "ads/cpManager.h"
#include "engine/screen_reader.h"
#include "platform/ui_widgets.h"
#include "services/scripted_web.h"
#include "tests/ads/ads_fixture.h"

namespace {

class AdsScreenTest : public AdsTest {
protected:
    services_impl::ScriptedWeb net;

    void SetUp() override {
        ProcessState::resetAll();
        Services s = adapters();
        s.ads = &sim.primary();
        s.videoAds = &sim.secondary();
        s.web = &net;
        rt = std::make_unique<engine::Runtime>(s);
        sim.setAppPauseHook([this](bool paused) { rt->pause(paused); });
        std::vector<std::string> errors;
        ASSERT_TRUE(engine::registerContentScreens(rt->screens(), THROTTLE_SOURCE_DIR "/tests/content/ads", errors));
        ASSERT_TRUE(errors.empty()) << errors.front();
        // A second screen to move on to.
        rt->screens().registerScreen("Next", [](engine::World& w, std::vector<engine::Object*>& roots, std::string&) {
            roots.push_back(w.buildObject("Empty", nullptr));
            return true;
        });
    }
    AdmobAdsManager* manager() { return world().findObjectOfType<AdmobAdsManager>(); }
};

TEST_F(AdsScreenTest, TheFirstScreensAdObjectsRunTogetherAndTheManagersSurviveTheNextScreen) {
    net.answer("https://promo.example/rally/link", {true, "https://store.example/rally\n"});
    net.answer("https://promo.example/rally/icon.png", {true, "icon"});
    net.answer("https://promo.example/ads-status", {true, "2"});
    ASSERT_TRUE(rt->launch("Ads"));
    seconds(2);

    AdmobAdsManager* m = manager();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ADMOB_ID.RewardedVideo, "live-rewarded");
    EXPECT_TRUE(m->IsRewardedAdReady());
    EXPECT_TRUE(m->IsRewardedInterstitialAdReady());
    ASSERT_TRUE(AppOpenAdController::Instance);
    EXPECT_TRUE(AppOpenAdController::Instance->IsAdAvailable());

    // The bindable reward button pays through the chain.
    m->ShowRewardVideo();
    seconds(1);
    EXPECT_TRUE(log.contains("Rewarded ad granted a reward: 10 coins"));
    EXPECT_TRUE(log.contains("RewardGiven"));

    // An interstitial moment from screen data's overlay.
    m->LoadInterstitialAd();
    seconds(1);
    m->ShowInt(AfterLoading(), false);
    seconds(2);
    EXPECT_TRUE(log.contains("Interstitial ad full screen content closed."));
    EXPECT_FALSE(world().find("AdManager/Loading")->activeSelf());

    // The tile: the first entry's image and link arrived; the second entry failed.
    cpManager* cp = cpManager::instance.get();
    ASSERT_TRUE(cp);
    EXPECT_TRUE(cp->_links[0].CpTexture);
    EXPECT_FALSE(cp->_links[1].CpTexture);
    EXPECT_FLOAT_EQ(cp->AdsVersionID, 2.0f);
    auto* tile = world().find("Canvas/Tile");
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->getComponent<RawImage>()->enabled());
    tile->getComponent<Button>()->click();
    EXPECT_EQ(app.openedUrls(), std::vector<std::string>{"https://store.example/rally"});

    ASSERT_TRUE(rt->screens().switchTo("Next"));
    frames(2);
    EXPECT_EQ(manager(), m);
    EXPECT_EQ(cpManager::instance.get(), cp);
    EXPECT_FALSE(AppOpenAdController::Instance) << "the controller lives with its screen";
}

}  // namespace
