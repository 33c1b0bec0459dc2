/*
 * Drives the interstitial and rewarded entry points of Handler against a fake that records which
 * placement was asked for, so order and timing can be checked without an ad network. An
 * interstitial request raises the loading overlay, whose sequence runs on the game clock, shows
 * the placement and then calls the caller back. The fixture wires handler, overlay and caller
 * together before start(), and the tests step time with seconds(). Rewarded requests skip the
 * overlay and are checked straight from the recorded calls.
 */
#include "ads/Handler.h"

#include <gtest/gtest.h>

#include "ads/LoadingAds.h"
#include "platform/game_clock.h"
#include "tests/support/fake_ads.h"
#include "tests/support/fixture.h"

namespace {

// The caller of an interstitial moment: counts its continuations and, like
// the pause screen, may stop the game clock in them.
class MomentCaller : public Component {
public:
    int continued = 0;
    bool stopsClock = false;
    void Continue() {
        ++continued;
        // With the clock stopped here, any step of the sequence still waiting on game time would
        // hang.
        if (stopsClock) services().clock->setTimeScale(0);
    }
    static void declare(ClassDecl<MomentCaller>& d) { d.method("Continue", &MomentCaller::Continue); }
};

}  // namespace

THROTTLE_COMPONENT(MomentCaller)

namespace {

class HandlerTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        auto* o = object("Ads");
        h = add<FakeAds>(o);
        // The overlay starts inactive, so a test that finds it active knows the request raised it.
        overlay = object("Loading", o, false);
        add<LoadingAds>(overlay)->handler = h;
        h->Loading = overlay;
        caller = add<MomentCaller>(object("Screen"));
        start();
    }
    AfterLoading next() { return AfterLoading(caller, &MomentCaller::Continue); }

    FakeAds* h = nullptr;
    engine::Object* overlay = nullptr;
    MomentCaller* caller = nullptr;
};

TEST_F(HandlerTest, AMomentShowsThePlacementAt02AndContinuesAt03WhetherOrNotAnAdShowed) {
    ASSERT_EQ(Handler::find(), h);
    h->ShowInt(next(), false);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_TRUE(log.contains("eNTER"));
    // The steps total 0.18, 0.23, 0.33 and 0.43 s, which puts a check on each side of the 0.2 s
    // show and then one just after the 0.3 s callback and the 0.4 s hide.
    seconds(0.18f);
    EXPECT_TRUE(h->calls.empty());
    seconds(0.05f);
    EXPECT_EQ(h->calls, std::vector<std::string>{"ShowInterstitialAd"});
    EXPECT_EQ(caller->continued, 0);
    seconds(0.1f);
    EXPECT_EQ(caller->continued, 1);
    EXPECT_TRUE(overlay->activeSelf());  // hidden 0.1 s later
    seconds(0.1f);
    EXPECT_FALSE(overlay->activeSelf());
    // The long extra wait shows that the finished sequence does not call back a second time.
    seconds(1);
    EXPECT_EQ(caller->continued, 1);
}

TEST_F(HandlerTest, APauseMomentHidesTheOverlayBeforeItsCallbackStopsTheClock) {
    caller->stopsClock = true;
    h->ShowInt(next(), true);
    seconds(0.35f);
    EXPECT_EQ(caller->continued, 1);
    // The callback has stopped the clock by now, so an overlay still waiting for its later hide
    // would stay up for good.
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(services().clock->timeScale(), 0.0f);
}

TEST_F(HandlerTest, TwoRequestsWhileTheOverlayIsUpGiveOneSequenceWithTheSecondsPlacementAndCallback) {
    auto* other = add<MomentCaller>(object("Other"));
    // The second caller was added after the fixture's start, so it needs a start of its own.
    start();
    h->ShowInt(next(), false);
    // At 0.1 s the first placement has not been shown yet, so the second request can still replace
    // both placement and callback.
    seconds(0.1f);
    h->ShowInt_MainMenu(AfterLoading(other, &MomentCaller::Continue), false);
    seconds(1);
    EXPECT_EQ(h->calls, std::vector<std::string>{"ShowInterstitialAd_MainMenu"});
    EXPECT_EQ(caller->continued, 0);
    EXPECT_EQ(other->continued, 1);
}

TEST_F(HandlerTest, AMomentRequestedWhileTheClockIsStoppedNeverAdvances) {
    services().clock->setTimeScale(0);
    h->ShowInt(next(), false);
    seconds(2);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_EQ(caller->continued, 0);
}

TEST_F(HandlerTest, AContinuationOfADestroyedScreenIsSkipped) {
    h->ShowInt(next(), false);
    caller->gameObject().destroy();
    seconds(1);
    EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(HandlerTest, RewardedRequestsAlternateWhateverHappens) {
    for (int i = 0; i < 3; ++i) h->ShowRewardedAdsBoth(RewardUserDelegate(caller, &MomentCaller::Continue));
    EXPECT_EQ(h->calls,
              (std::vector<std::string>{"ShowRewardedVideo", "ShowRewardedInterstitialAd", "ShowRewardedVideo"}));
    // Asking for a rewarded ad does not call the delegate by itself.
    EXPECT_EQ(caller->continued, 0);
}

TEST_F(HandlerTest, TheBindableRewardButtonLogsItsReward) {
    h->ShowRewardVideo();
    EXPECT_EQ(h->calls, std::vector<std::string>{"ShowRewardedVideo"});
    h->GiveReward();
    EXPECT_TRUE(log.contains("RewardGiven"));
}

}  // namespace
