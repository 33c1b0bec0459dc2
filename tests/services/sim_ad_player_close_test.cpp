// A player at a window closes the simulated networks' ads: nothing ends by
// itself, and how the player closed decides the reward.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/ad_simulation.h"

using namespace services_impl;

namespace {

// The fixture drives two simulated networks from a clock that moves only in advance(), which then
// polls both. The app-pause hook, the ad callbacks and the video listener append to one events
// list, so a test can check the order across them. Each test shows something, lets 600 seconds
// pass, gives the player's answer and polls again before checking.
class PlayerCloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda reads now at each call, so adding to now is enough to move the simulation's
        // clock.
        sim.setTimeSource([this] { return now; });
        sim.setPlayerCloses(true);
        sim.setAppPauseHook([this](bool p) { events.push_back(p ? "paused" : "resumed"); });
    }
    void advance(double s) {
        now += s;
        sim.primary().poll();
        sim.secondary().poll();
    }
    std::shared_ptr<RewardedAd> showRewarded() {
        std::shared_ptr<RewardedAd> ad;
        sim.primary().loadRewarded("unit", AdRequest{},
                                   [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
        // The load callback must have run by the end of this poll: the next line dereferences ad,
        // and the callback writes to a local of this function.
        advance(1);
        ad->onAdFullScreenContentClosed = [this] { events.push_back("closed"); };
        ad->show([this](const Reward&) { events.push_back("reward"); });
        return ad;
    }
    void showVideo() {
        sim.secondary().initialize("app", true, {});
        advance(1);
        VideoShowListener l;
        l.onShowComplete = [this](const std::string&, VideoShowCompletionState s) {
            events.push_back(std::string("complete ") + videoCompletionName(s));
        };
        sim.secondary().show("video-rewarded", l);
    }

    AdSimulation sim;
    double now = 0;
    std::vector<std::string> events;
};

TEST_F(PlayerCloseTest, AHeldAdStaysOnScreenUntilThePlayerClosesItAndTheCloseDecidesTheReward) {
    struct Case {
        ShowOutcome closedAs;
        std::vector<std::string> events;
    };
    for (const Case& c : {Case{ShowOutcome::Complete, {"paused", "reward", "closed", "resumed"}},
                          Case{ShowOutcome::Skip, {"paused", "closed", "resumed"}}}) {
        // Both cases share one fixture, so leftovers from the first would break the second
        // comparison. The clock is not reset: the second case starts at 601.
        events.clear();
        auto ad = showRewarded();
        advance(600);
        ASSERT_TRUE(sim.primary().showing()) << "a held ad never ends by itself";
        EXPECT_TRUE(sim.finishShow(c.closedAs));
        // Asked before the next poll, so the first call alone must already bar a second close.
        EXPECT_FALSE(sim.finishShow(c.closedAs)) << "only one close per show";
        advance(0);
        EXPECT_FALSE(sim.primary().showing());
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(PlayerCloseTest, TheSecondaryNetworkReportsHowThePlayerClosedAndANewShowCanFollow) {
    showVideo();
    advance(600);
    EXPECT_TRUE(sim.secondary().showing());
    EXPECT_TRUE(sim.finishShow(ShowOutcome::Skip));
    advance(0);
    EXPECT_FALSE(sim.secondary().showing());
    VideoShowListener l;
    l.onShowComplete = [this](const std::string&, VideoShowCompletionState s) {
        events.push_back(std::string("complete ") + videoCompletionName(s));
    };
    // Needs no second initialize(): the one in showVideo() still holds.
    sim.secondary().show("video-rewarded", l);
    sim.finishShow(ShowOutcome::Complete);
    advance(0);
    // The list is not cleared between the shows, so it also proves that the first resumed before
    // the second paused.
    EXPECT_EQ(events, (std::vector<std::string>{"paused", "complete Skipped", "resumed", "paused", "complete Completed",
                                                "resumed"}));
}

TEST_F(PlayerCloseTest, TheConsentFormWaitsForThePlayersAnswer) {
    // The order matters: refusing second shows that the status goes back from Obtained to
    // Required.
    for (bool consented : {true, false}) {
        std::shared_ptr<ConsentForm> form;
        sim.primary().consent().loadForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
        advance(1);
        ASSERT_TRUE(form);
        bool done = false;
        // An error leaves done false, so the later check proves that a refusal too ends without
        // one.
        form->show([&](std::optional<FormError> e) { done = !e; });
        advance(600);
        EXPECT_TRUE(sim.primary().formShowing());
        EXPECT_FALSE(done);
        EXPECT_TRUE(sim.primary().finishForm(consented));
        advance(0);
        EXPECT_TRUE(done);
        EXPECT_FALSE(sim.primary().formShowing());
        EXPECT_EQ(sim.primary().consent().consentStatus(),
                  consented ? ConsentStatus::Obtained : ConsentStatus::Required);
    }
}

}  // namespace
