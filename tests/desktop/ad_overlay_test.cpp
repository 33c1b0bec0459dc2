// The ad overlay closes the simulated networks' shows the way the player
// chose, and only through the buttons it offers at the time.
#include "desktop/ad_overlay.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/ad_simulation.h"

using desktop::AdOverlay;
using namespace services_impl;

namespace {

constexpr Vector2 kWindow{1280, 720};

// Runs the overlay against simulated networks on a clock the test moves by hand, so no test waits
// in real time.
class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.setTimeSource([this] { return now; });
        overlay.attach(&sim.primary(), &sim.secondary());
    }
    // The networks are polled before the overlay updates, so the overlay sees the state they
    // reached at the new time. A step of 0 lets pending work through without using up any
    // countdown.
    void advance(double s) {
        now += s;
        sim.primary().poll();
        sim.secondary().poll();
        overlay.update(now);
    }
    void showRewarded() {
        std::shared_ptr<RewardedAd> ad;
        sim.primary().loadRewarded("rw", AdRequest{},
                                   [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
        // The load answers through a callback that writes to the local pointer, so this second has
        // to pass before ad is dereferenced.
        advance(1);
        ad->onAdFullScreenContentClosed = [this] { events.push_back("closed"); };
        ad->show([this](const Reward&) { events.push_back("reward"); });
        // The local pointer ends with this function; keep holds the ad while it is on screen and
        // until another one replaces it.
        keep = ad;
        advance(0);
    }
    void showInterstitial() {
        std::shared_ptr<InterstitialAd> ad;
        sim.primary().loadInterstitial("in", AdRequest{},
                                       [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError>) { ad = a; });
        advance(1);
        ad->onAdFullScreenContentClosed = [this] { events.push_back("closed"); };
        ad->show();
        keep = ad;
        advance(0);
    }
    // Presses where the close button belongs whether or not it is offered yet. The result tells
    // whether the overlay took the press, not whether the ad closed.
    bool tapClose() { return overlay.press(overlay.closeRect(kWindow).centre(), kWindow); }

    AdSimulation sim;
    AdOverlay overlay;
    double now = 0;
    std::vector<std::string> events;
    std::shared_ptr<FullScreenAd> keep;
};

TEST_F(AdOverlayTest, ARewardedVideoClosedBeforeItsCountdownEndsSkipsTheReward) {
    struct Case {
        double watched;
        std::vector<std::string> events;
    };
    // One second short of the countdown gives only "closed"; a tenth of a second past it gives
    // "reward" and then "closed", in that order.
    for (const Case& c : {Case{AdOverlay::kRewardedSeconds - 1, {"closed"}},
                          Case{AdOverlay::kRewardedSeconds + 0.1, {"reward", "closed"}}}) {
        events.clear();
        showRewarded();
        ASSERT_EQ(overlay.kind(), AdOverlay::Kind::Rewarded);
        advance(c.watched);
        EXPECT_TRUE(overlay.active()) << "the ad waits for the player";
        EXPECT_TRUE(tapClose());
        EXPECT_FALSE(overlay.active()) << "gone at once from the screen";
        // The overlay vanishes with the tap, but the network's state and the recorded events are
        // checked only after this further poll.
        advance(0);
        EXPECT_FALSE(sim.primary().showing());
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(AdOverlayTest, AnInterstitialOffersItsCloseButtonOnlyAfterAFewSecondsAndEatsEveryPressMeanwhile) {
    showInterstitial();
    advance(AdOverlay::kInterstitialCloseAfter - 1);
    EXPECT_FALSE(overlay.closable());
    EXPECT_TRUE(tapClose()) << "the press is the overlay's";
    EXPECT_TRUE(overlay.press({10, 700}, kWindow));
    advance(0);
    EXPECT_TRUE(overlay.active());
    EXPECT_TRUE(events.empty());
    // Together with the earlier step this is half a second past the point where closing is
    // allowed.
    advance(1.5);
    EXPECT_TRUE(overlay.back()) << "the back key closes it once it can be closed";
    advance(0);
    EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
    EXPECT_FALSE(overlay.press({10, 700}, kWindow)) << "with no ad up, presses go to the game";
}

TEST_F(AdOverlayTest, TheSecondaryNetworksRewardedUnitsCountDownAndItsOthersAreInterstitials) {
    sim.secondary().initialize("app", true, {});
    advance(1);
    std::vector<std::string> got;
    VideoShowListener l;
    // Records the unit with its completion state, so the final check covers both the order of the
    // shows and how each one ended.
    l.onShowComplete = [&](const std::string& u, VideoShowCompletionState s) {
        got.push_back(u + " " + videoCompletionName(s));
    };
    sim.secondary().show("video-rewarded-live", l);
    advance(0);
    EXPECT_EQ(overlay.kind(), AdOverlay::Kind::Rewarded);
    // One second is short of the rewarded countdown, so this tap ends the show as Skipped.
    advance(1);
    tapClose();
    advance(0);
    sim.secondary().show("video-interstitial-live", l);
    advance(0);
    EXPECT_EQ(overlay.kind(), AdOverlay::Kind::Interstitial);
    EXPECT_NEAR(overlay.secondsShown(), 0, 1e-9) << "a new show starts its own clock";
    // Exactly the waiting time is enough: the limit is inclusive, and the tap ends the show as
    // Completed.
    advance(AdOverlay::kInterstitialCloseAfter);
    tapClose();
    advance(0);
    EXPECT_EQ(got, (std::vector<std::string>{"video-rewarded-live Skipped", "video-interstitial-live Completed"}));
}

TEST_F(AdOverlayTest, TheConsentDialogRecordsThePlayersAnswer) {
    // Refusal comes first and leaves the status at Required, then agreement turns it to Obtained,
    // so the second pass shows that an earlier refusal can be changed.
    for (bool consent : {false, true}) {
        std::shared_ptr<ConsentForm> form;
        sim.primary().consent().loadForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
        advance(1);
        bool closed = false;
        form->show([&](std::optional<FormError>) { closed = true; });
        advance(0);
        ASSERT_EQ(overlay.kind(), AdOverlay::Kind::ConsentForm);
        EXPECT_TRUE(overlay.back()) << "the back key is the form's";
        EXPECT_TRUE(overlay.active()) << "the form needs an answer";
        // The second argument of consentRect picks which answer's button is pressed.
        EXPECT_TRUE(overlay.press(overlay.consentRect(kWindow, consent).centre(), kWindow));
        advance(0);
        EXPECT_TRUE(closed);
        EXPECT_EQ(sim.primary().consent().consentStatus(), consent ? ConsentStatus::Obtained : ConsentStatus::Required);
    }
}

}  // namespace
