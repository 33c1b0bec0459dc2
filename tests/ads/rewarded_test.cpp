/*
 * Checks how a rewarded request finds an ad and when it pays. A request tries the asked-for
 * rewarded format of the primary network, then a held gameplay interstitial, then the secondary
 * network's unit. The tests set fills and latencies on the simulated networks before start(), let
 * the first loads finish with settle(), make a request and settle again. Payments are counted by a
 * probe component reached through a delegate, which the manager keeps in static state, so a later
 * request replaces an earlier one's.
 */
#include <gtest/gtest.h>

#include "platform/game_clock.h"
#include "tests/ads/ads_fixture.h"

using services_impl::AdFill;
using services_impl::AdFormat;
using services_impl::ShowOutcome;

namespace {

enum class Request { Video, RewardedInterstitial };

// One path through the chain. The first fields set up which ads exist, `next` says how the shown
// ad ends, and the rest is the expected result. `secondaryShows` also tells whether the request
// got as far as the secondary network.
struct ChainCase {
    const char* name;
    Request request;
    AdFill primaryRewarded;   // both rewarded formats
    bool interstitialLoaded;  // a gameplay interstitial is held
    AdFill secondary;
    ShowOutcome next;
    int paid;
    int secondaryShows;
    const char* line;  // a line the path must write, if any
};

class RewardedChainTest : public AdsTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(RewardedChainTest, ARequestIsServedDownTheChainAndPaysOnlyWhenTheAdSaysSo) {
    const ChainCase& c = GetParam();
    // The rewarded formats are loaded during the start, so their fills must be in place before it.
    // Both get the same answer, which leaves no second rewarded format to hide a fallback.
    sim.primary().setFill(AdFormat::Rewarded, c.primaryRewarded);
    sim.primary().setFill(AdFormat::RewardedInterstitial, c.primaryRewarded);
    sim.secondary().setFill(c.secondary);
    auto* m = manager();
    start();
    settle();
    // The start alone does not provide a gameplay interstitial, so the cases that fall back to one
    // load it here. The ASSERT keeps a failed setup from passing as a chain result.
    if (c.interstitialLoaded) {
        m->LoadInterstitialAd();
        settle();
        ASSERT_TRUE(m->IsInterstitialAdReady());
    }
    sim.setNextOutcome(c.next);
    if (c.request == Request::Video)
        m->ShowRewardedVideo(reward->delegate());
    else
        m->ShowRewardedInterstitialAd(reward->delegate());
    // This runs before settle(), while the ad has had no time to end, so a payment made by the
    // request itself would be caught here.
    EXPECT_EQ(reward->paid, 0) << "never at request time";
    settle();
    EXPECT_EQ(reward->paid, c.paid);
    EXPECT_EQ(static_cast<int>(sim.secondary().shows().size()), c.secondaryShows);
    // A null line means the case has no log text to check.
    if (c.line) {
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
    if (c.secondaryShows) {
        EXPECT_EQ(sim.secondary().shows()[0], "live-video-rewarded");
        // Only a completed secondary show loads the unit again.
        EXPECT_EQ(sim.secondary().loads().size(), c.paid ? 1u : 0u);
    }
}

// For example, VideoFallsBackToInterstitialPaidOnCloseEvenSkipped has no rewarded fill but holds
// an interstitial. That ad is shown and skipped, its close still pays 1, and the secondary network
// sees 0 shows. Without the interstitial the request reaches the secondary, where a skip pays 0
// and a completion pays 1.
INSTANTIATE_TEST_SUITE_P(
    Paths, RewardedChainTest,
    ::testing::Values(
        ChainCase{"VideoWatched", Request::Video, AdFill::Fill, true, AdFill::Fill, ShowOutcome::Complete, 1, 0,
                  "Rewarded ad granted a reward: 10 coins"},
        ChainCase{"VideoSkipped", Request::Video, AdFill::Fill, false, AdFill::Fill, ShowOutcome::Skip, 0, 0,
                  "Rewarded ad full screen content closed."},
        ChainCase{"RewardedInterstitialWatched", Request::RewardedInterstitial, AdFill::Fill, true, AdFill::Fill,
                  ShowOutcome::Complete, 1, 0, "Rewarded interstitial ad rewarded : 10"},
        ChainCase{"VideoFallsBackToInterstitialPaidOnCloseEvenSkipped", Request::Video, AdFill::Empty, true,
                  AdFill::Fill, ShowOutcome::Skip, 1, 0, "Interstitial ad full screen content closed."},
        ChainCase{"RewardedInterstitialFallsBackToInterstitial", Request::RewardedInterstitial, AdFill::Error, true,
                  AdFill::Fill, ShowOutcome::Complete, 1, 0, "Interstitial ad full screen content closed."},
        ChainCase{"SecondaryPaidOnCompletion", Request::Video, AdFill::Empty, false, AdFill::Fill,
                  ShowOutcome::Complete, 1, 1, "Ad_completed"},
        ChainCase{"SecondarySkippedPaysNothing", Request::RewardedInterstitial, AdFill::Empty, false, AdFill::Fill,
                  ShowOutcome::Skip, 0, 1, nullptr},
        ChainCase{"SecondaryShowFailure", Request::Video, AdFill::Empty, false, AdFill::Empty, ShowOutcome::Complete, 0,
                  1, "Error showing Ad Unit live-video-rewarded: NotReady - ad unit live-video-rewarded is not ready"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, ASkippedSecondaryRewardedShowNeitherPaysNorReloads) {
    // With no primary fill and no interstitial requested, the secondary unit is all that is left
    // to serve the request.
    sim.primary().setFill(AdFill::Empty);
    auto* m = manager();
    start();
    settle();
    sim.setNextOutcome(ShowOutcome::Skip);
    m->ShowRewardedVideo(reward->delegate());
    settle();
    EXPECT_EQ(reward->paid, 0);
    EXPECT_TRUE(sim.secondary().loads().empty());
    EXPECT_FALSE(log.contains("Enter1"));
    EXPECT_FALSE(log.contains("Ad_completed"));
}

TEST_F(AdsTest, ACompletedSecondaryShowReloadsTheUnitAndRecordsItsStatus) {
    sim.primary().setFill(AdFill::Empty);
    auto* m = manager();
    start();
    settle();
    m->ShowRewardedVideo(reward->delegate());
    settle();
    EXPECT_EQ(reward->paid, 1);
    EXPECT_EQ(sim.secondary().loads(), std::vector<std::string>{"live-video-rewarded"});
    // The status is a static of Handler, so it is read without an instance.
    EXPECT_EQ(Handler::rAdStatus, AdsLoadingStatus::Loaded);
    EXPECT_TRUE(log.contains("Enter1"));
}

TEST_F(AdsTest, ARequestBeforeThePrimaryNetworkIsReadyGoesStraightToTheSecondary) {
    // The secondary network is ready after 0.1 s and the primary after 1 s, so the 0.2 s step
    // below lands between the two.
    sim.primary().setLatency(1.0);
    sim.secondary().setLatency(0.1);
    auto* m = manager();
    start();
    seconds(0.2f);
    m->ShowRewardedVideo(reward->delegate());  // the primary network is still initialising
    // Checked before settling: the show must happen on the request itself, without waiting for the
    // primary network.
    EXPECT_EQ(sim.secondary().shows(), std::vector<std::string>{"live-video-rewarded"});
    settle();
    EXPECT_EQ(reward->paid, 1);
}

TEST_F(AdsTest, AClosedRewardedFormatLoadsAgainButAFailedLoadIsNotRetried) {
    auto* m = manager();
    start();
    settle();
    m->ShowRewardedVideo(reward->delegate());
    settle();
    // One load comes from the start and one from the reload after the close.
    EXPECT_EQ(loadsOf(AdFormat::Rewarded), 2);
    EXPECT_TRUE(m->IsRewardedAdReady());

    // The change comes after the first load, so a rewarded interstitial is still held and gets
    // shown. It is the reload after its close that fails, which makes two loads in all, and the
    // requests that follow must not add a third.
    sim.primary().setFill(AdFormat::RewardedInterstitial, AdFill::Error);
    m->ShowRewardedInterstitialAd(reward->delegate());
    settle();
    EXPECT_EQ(loadsOf(AdFormat::RewardedInterstitial), 2);
    EXPECT_TRUE(log.containsError("Rewarded interstitial ad failed to load an ad with error : "));
    for (int i = 0; i < 3; ++i) {
        m->ShowRewardedInterstitialAd(reward->delegate());  // served further down the chain
        settle();
    }
    EXPECT_EQ(loadsOf(AdFormat::RewardedInterstitial), 2);
}

TEST_F(AdsTest, FacadeRequestsAlternateVideoAndRewardedInterstitial) {
    auto* m = manager();
    start();
    settle();
    std::vector<std::string> opened;
    for (int i = 0; i < 3; ++i) {
        // Clearing the log each round ties the opened lines to this request, since an earlier
        // round's line would otherwise match again.
        log.clear();
        m->ShowRewardedAdsBoth(reward->delegate());
        settle();
        opened.push_back(log.contains("Rewarded interstitial ad full screen content opened.") ? "interstitial"
                         : log.contains("Rewarded ad full screen content opened.")            ? "video"
                                                                                              : "none");
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"video", "interstitial", "video"}));
    EXPECT_EQ(reward->paid, 3);
}

TEST_F(AdsTest, ASecondRequestBeforeTheFirstAdEndsTakesItsReward) {
    auto* m = manager();
    auto* second = add<AdsRewardProbe>(object("Other"));
    start();
    settle();
    m->ShowRewardedVideo(reward->delegate());
    // One frame lets the video open, so the second request meets a running ad.
    frames(1);
    m->ShowRewardedInterstitialAd(second->delegate());  // cannot open over the running video
    settle();
    EXPECT_TRUE(log.containsError("Rewarded interstitial ad failed to open full screen content with error : "));
    // The second request replaced the stored delegate even though its own ad could not open, so
    // the video's reward goes to the second probe.
    EXPECT_EQ(reward->paid, 0);
    EXPECT_EQ(second->paid, 1);
    EXPECT_EQ(AdmobAdsManager::NotifyReward.target(), second);
}

TEST_F(AdsTest, ARewardForADestroyedScreenIsDropped) {
    auto* m = manager();
    start();
    settle();
    m->ShowRewardedVideo(reward->delegate());
    // The screen goes away between request and reward, while the manager still holds a delegate to
    // it.
    reward->gameObject().destroy();
    settle();  // must not reach the destroyed probe
    EXPECT_TRUE(log.contains("Rewarded ad granted a reward"));
}

TEST_F(AdsTest, AShownAdRunsOnUnscaledTimeSoAPausedGameSeesItEnd) {
    auto* m = manager();
    start();
    settle();
    // The scale stays at zero to the end, so an ad timed by the game clock would not finish and
    // nothing would be paid.
    services().clock->setTimeScale(0);
    m->ShowRewardedVideo(reward->delegate());
    settle();
    EXPECT_EQ(reward->paid, 1);
}

}  // namespace
