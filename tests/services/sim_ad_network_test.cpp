// The simulated networks keep the contract the ad manager relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "services/ad_simulation.h"
#include "services/file_analytics.h"

using namespace services_impl;

namespace {

// Runs the simulation on a clock of its own: time stands still until a test moves now, so
// latencies and gaps are checked exactly and without sleeping.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.setTimeSource([this] { return now; });
    }
    // Moves the clock first and then polls both networks once. advance(0) therefore delivers what
    // is already due without letting time pass.
    void advance(double s) {
        now += s;
        sim.primary().poll();
        sim.secondary().poll();
    }
    // Records every event of an ad, in order.
    template <class Ad>
    void watch(Ad& ad) {
        ad.onAdFullScreenContentOpened = [this] { events.push_back("opened"); };
        ad.onAdImpressionRecorded = [this] { events.push_back("impression"); };
        ad.onAdPaid = [this](const AdValue& v) {
            events.push_back("paid " + std::to_string(v.value) + " " + v.currencyCode);
        };
        ad.onAdClicked = [this] { events.push_back("clicked"); };
        ad.onAdFullScreenContentClosed = [this] { events.push_back("closed"); };
        ad.onAdFullScreenContentFailed = [this](const AdError& e) { events.push_back("failed: " + e.message); };
    }
    // Loads a rewarded ad and lets one second pass for it to arrive; the result is null when the
    // load fails. The callback writes to a local variable, so the latency must not exceed that
    // second.
    std::shared_ptr<RewardedAd> loadRewarded() {
        std::shared_ptr<RewardedAd> got;
        sim.primary().loadRewarded("unit", AdRequest{},
                                   [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { got = a; });
        advance(1);
        return got;
    }

    AdSimulation sim;
    double now = 0;
    std::vector<std::string> events;
};

TEST_F(SimTest, NothingArrivesBeforeItsLatencyAndThenOnlyFromPoll) {
    sim.setLatency(0.5);
    bool done = false;
    sim.primary().initialize([&](const AdapterStatusMap& m) {
        done = true;
        ASSERT_EQ(m.size(), 1u);
        EXPECT_NE(m[0].className.find("MobileAds"), std::string::npos);
        EXPECT_EQ(m[0].state, AdapterState::Ready);
    });
    advance(0.4);
    EXPECT_FALSE(done);
    // Moves the clock by hand, since advance() would poll too. At 0.6 s the answer is past its 0.5
    // s latency, yet it must wait for the poll below.
    now += 0.2;
    EXPECT_FALSE(done) << "only poll delivers";
    sim.primary().poll();
    EXPECT_TRUE(done);
}

TEST_F(SimTest, AShowSendsItsEventsInTheNetworksOrderAndTheRewardBeforeClosed) {
    auto ad = loadRewarded();
    ASSERT_TRUE(ad);
    ASSERT_TRUE(ad->canShowAd());
    watch(*ad);
    ad->show([this](const Reward& r) { events.push_back("reward " + std::to_string(static_cast<int>(r.amount))); });
    // The ad is used up as soon as show() is called, before any event has been delivered.
    EXPECT_FALSE(ad->canShowAd());
    ASSERT_TRUE(sim.primary().showing());
    // No time passes, so this poll brings just the events due at the start of the show. The reward
    // and the close follow once the clock has moved on.
    advance(0);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid 1250 USD"}));
    advance(1);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid 1250 USD", "reward 10", "closed"}));
    EXPECT_FALSE(sim.primary().showing());

    // The callbacks set by watch() are still in place, so the second show reports its failure into
    // the same list.
    ad->show([](const Reward&) {});
    advance(1);
    EXPECT_EQ(events.back(), "failed: The ad has already been shown.");
}

TEST_F(SimTest, ASkippedShowClosesWithoutRewardAndOnlyTheNextShowIsSkipped) {
    sim.command({"next", "skip"});
    // The command is given once, before the loop. The first round must use it up without a reward,
    // and the second must pay one again.
    for (bool expectReward : {false, true}) {
        auto ad = loadRewarded();
        int rewards = 0;
        ad->show([&](const Reward&) { ++rewards; });
        advance(1);
        EXPECT_EQ(rewards, expectReward ? 1 : 0);
    }
}

// One fill command with what it should do to each network. The primary shows its fill when an ad
// is loaded, the secondary when a video is shown, hence a load result for one and a show outcome
// for the other.
struct FillCase {
    const char* command;
    bool primaryFills;
    const char* secondaryOutcome;
};
class SimFillTest : public SimTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(SimFillTest, FillCommandsDecideLoadsOfThePrimaryAndShowsOfTheSecondary) {
    const FillCase& c = GetParam();
    std::string network = c.command;
    // Splits "primary fill" at the space. The second word has to be taken first, because the next
    // line cuts network down to its first word.
    std::string fill = network.substr(network.find(' ') + 1);
    network = network.substr(0, network.find(' '));
    ASSERT_EQ(sim.command({network, fill}), "");

    // Keeps four endings apart: no callback at all, an ad, an error, and a callback with neither.
    // A wrong result then shows which one happened.
    std::string primary = "none";
    sim.primary().loadInterstitial("i", AdRequest{}, [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError> e) {
        primary = a ? "ad" : e ? "error " + std::to_string(e->code) : "neither";
    });
    VideoInitListener init;
    // The secondary has to be initialised before it can show, or the outcome would be
    // NotInitialized whatever the command was. The advance(1) below completes this and the
    // primary's load together.
    sim.secondary().initialize("app", true, init);
    advance(1);
    EXPECT_EQ(primary == "ad", c.primaryFills) << primary;

    std::string outcome;
    VideoShowListener show;
    show.onShowFailure = [&](const std::string&, VideoShowError e, const std::string&) { outcome = videoErrorName(e); };
    show.onShowComplete = [&](const std::string&, VideoShowCompletionState s) { outcome = videoCompletionName(s); };
    sim.secondary().show("v", show);
    advance(1);
    EXPECT_EQ(outcome, c.secondaryOutcome);
}

// The rows also check that a command stays with the network it names: those for the primary leave
// the secondary at Completed, and those for the secondary leave the primary filling.
INSTANTIATE_TEST_SUITE_P(Commands, SimFillTest,
                         ::testing::Values(FillCase{"primary fill", true, "Completed"},
                                           FillCase{"primary empty", false, "Completed"},
                                           FillCase{"primary error", false, "Completed"},
                                           FillCase{"secondary empty", true, "NotReady"},
                                           FillCase{"secondary error", true, "InternalError"}));

TEST_F(SimTest, TheInterstitialGapRefusesAShowTooSoonAfterTheLastAndKeepsTheAd) {
    ASSERT_TRUE(sim.command({"interstitial-gap", "60"}).empty());
    auto loadInterstitial = [&] {
        std::shared_ptr<InterstitialAd> got;
        sim.primary().loadInterstitial("unit", AdRequest{},
                                       [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError>) { got = a; });
        advance(1);
        return got;
    };
    // Each load takes one second, so both ads are ready at 2 s and the first show starts the gap
    // there.
    auto first = loadInterstitial(), second = loadInterstitial();
    ASSERT_TRUE(first && second);
    watch(*second);
    first->show();
    advance(1);  // shown at 2 s, closed by 3 s
    // Other formats are not capped: a rewarded video still plays.
    auto video = loadRewarded();
    ASSERT_TRUE(video);
    video->show([](const Reward&) {});
    advance(1);
    // Counts the first interstitial and the rewarded video. Refused shows are not added, which is
    // why the count is 3 after the later success.
    EXPECT_EQ(sim.primary().showCount(), 2);

    second->show();
    advance(0.1);
    // A single event, the failure: a refused show must not send "opened" or "impression" as well.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("failed: Frequency capped"), std::string::npos) << events[0];
    EXPECT_TRUE(second->canShowAd()) << "a capped ad stays loaded for a later moment";
    advance(56);  // 59.1 s after the first was shown: still capped
    second->show();
    advance(0.1);
    EXPECT_EQ(events.size(), 2u);
    // The clock is now at 62.2 s, 60.2 s after the first show. The refused attempt at 61.1 s must
    // not have started the gap again, or this show would fail.
    advance(1);  // past 60 s
    events.clear();
    second->show();
    advance(1);
    EXPECT_EQ(events.front(), "opened");
    EXPECT_EQ(sim.primary().showCount(), 3);

    // 0 takes the cap off.
    ASSERT_TRUE(sim.command({"interstitial-gap", "0"}).empty());
    // The third ad is shown about 2 s after the second, which a gap of 60 would refuse.
    auto third = loadInterstitial();
    third->show();
    advance(1);
    EXPECT_EQ(sim.primary().showCount(), 4);
    EXPECT_FALSE(sim.command({"interstitial-gap", "-1"}).empty());
}

// Each command is wrong in one way: a missing word, an unknown network, or an unknown value. All
// of them must be answered with the same usage text.
TEST_F(SimTest, BadCommandsSayWhatIsExpected) {
    for (std::vector<std::string> w :
         {std::vector<std::string>{"primary"}, {"tertiary", "fill"}, {"next", "maybe"}, {"primary", "full"}})
        EXPECT_NE(sim.command(w).find("expected: ads primary|secondary"), std::string::npos);
}

TEST_F(SimTest, TheSecondaryRefusesShowsBeforeItIsInitialised) {
    std::string outcome;
    VideoShowListener show;
    show.onShowFailure = [&](const std::string&, VideoShowError e, const std::string&) { outcome = videoErrorName(e); };
    // No initialize() call comes before this. The refusal still arrives through the listener at
    // the next poll.
    sim.secondary().show("v", show);
    advance(0);
    EXPECT_EQ(outcome, "NotInitialized");
}

TEST_F(SimTest, ABannerAppearsWhenLoadedAndThrowsOnceDestroyed) {
    auto b = sim.primary().createBanner("b", AdSize::Banner, AdPosition::Top);
    bool loaded = false;
    b->onBannerAdLoaded = [&] { loaded = true; };
    b->loadAd(AdRequest{});
    // The banner is listed from its creation but stays invisible until its load has been
    // delivered.
    EXPECT_FALSE(sim.primary().banners()[0].visible);
    advance(1);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(sim.primary().banners()[0].visible);
    // Takes the banner out of the network's list, while b still holds the object, so the later
    // call reaches a destroyed banner and must throw.
    b->destroy();
    EXPECT_TRUE(sim.primary().banners().empty());
    EXPECT_THROW(b->show(), std::logic_error);
}

TEST_F(SimTest, ARestartDropsWhatWasQueuedButKeepsTheConfiguration) {
    sim.command({"primary", "empty"});
    bool delivered = false;
    sim.primary().loadInterstitial("i", AdRequest{}, [&](auto, auto) { delivered = true; });
    VideoInitListener init;
    sim.secondary().initialize("app", false, init);
    advance(1);
    ASSERT_TRUE(sim.secondary().initialized());
    // Queued without a poll before the restart, so this is the request that must be lost.
    sim.primary().loadInterstitial("i", AdRequest{}, [&](auto, auto) { delivered = true; });
    // The first load's callback has already set the flag, so it is cleared to watch the second
    // load alone.
    delivered = false;
    sim.restart();
    advance(1);
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(sim.secondary().initialized());
    std::optional<AdError> error;
    // The empty fill was set before the restart. Getting the same error now shows that the
    // configuration was kept while the queue and the initialised state were dropped.
    sim.primary().loadInterstitial("i", AdRequest{}, [&](auto, std::optional<AdError> e) { error = e; });
    advance(1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 3);  // still no inventory
}

TEST_F(SimTest, AnAdOutlivingItsNetworkIsHarmless) {
    std::shared_ptr<InterstitialAd> ad;
    {
        AdSimulation other;
        other.setTimeSource([] { return 0.0; });
        // Without latency a single poll delivers the ad, although the clock of this simulation
        // stands at 0 throughout.
        other.primary().setLatency(0);
        other.primary().loadInterstitial("i", AdRequest{}, [&](auto a, auto) { ad = a; });
        other.primary().poll();
    }
    ASSERT_TRUE(ad);
    ad->show();  // nothing to deliver it: no crash
}

TEST(FileAnalyticsTest, EventsAreAppendedAsJsonLinesWithNameAndTime) {
    // The process id keeps parallel runs apart. The test makes no directory itself, so open() has
    // to create it.
    auto path = std::filesystem::temp_directory_path() / ("throttle-analytics-" + std::to_string(::getpid())) /
                "analytics.jsonl";
    // The sink appends, so lines left by an earlier run under the same id would upset the count of
    // three.
    std::filesystem::remove(path);
    {
        FileAnalytics sink;
        ASSERT_TRUE(sink.open(path.string()));
        sink.logEvent("AdmobInitialized");
        // The quotes and the newline must be escaped in the file. Written raw, the newline would
        // split the event over two lines and neither would parse as JSON.
        sink.logEvent("Level \"1\"\n");
    }
    {
        FileAnalytics again;  // appends
        ASSERT_TRUE(again.open(path.string()));
        again.logEvent("Third");
    }
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "AdmobInitialized");
    EXPECT_EQ(lines[1]["name"], "Level \"1\"\n");
    EXPECT_EQ(lines[2]["name"], "Third");
    // Compares the length alone, 24 characters, since the time itself differs from run to run.
    // That still catches a missing millisecond part or a missing Z.
    EXPECT_EQ(lines[0]["time"].get<std::string>().size(), std::string("2026-12-22T23:12:41.250Z").size());
    std::filesystem::remove_all(path.parent_path());
}

}  // namespace

#include "services/scripted_web.h"

namespace {

TEST(ScriptedWebTest, AnswersFromItsTableAtTheNextPollAndFailsTheUnknown) {
    services_impl::ScriptedWeb web;
    EXPECT_EQ(web.command({"https://a.example/link", "ok", "https://store.example/x"}), "");
    EXPECT_EQ(web.command({"https://a.example/down", "error"}), "");
    // Refused, and the address keeps the "error" entry set just before, as the check on down
    // shows.
    EXPECT_NE(web.command({"https://a.example/down", "maybe"}), "");
    auto ok = web.getText("https://a.example/link");
    auto down = web.getText("https://a.example/down");
    auto unknown = web.getText("https://a.example/other");
    // The same address asked for as an image gives a texture one pixel wide, though its entry
    // holds text.
    auto image = web.getImage("https://a.example/link");
    EXPECT_FALSE(ok->isDone());
    web.poll();
    EXPECT_FALSE(ok->networkError());
    EXPECT_EQ(ok->text(), "https://store.example/x");
    EXPECT_TRUE(down->networkError());
    EXPECT_TRUE(unknown->networkError());
    ASSERT_TRUE(image->texture());
    EXPECT_EQ(image->texture()->width, 1);
    // Counts the unknown address and the image as well, not just the texts found in the table.
    EXPECT_EQ(web.requested().size(), 4u);
}

}  // namespace

namespace {

TEST(AdSimulationCommandTest, QaCommandsReachEveryKnob) {
    services_impl::AdSimulation sim;
    double now = 0;
    sim.setTimeSource([&] { return now; });
    // Each list is one command, split into words as the simulation expects them. The checks below
    // then look for the effect of the consent, latency and adapter commands.
    for (std::vector<std::string> w : {std::vector<std::string>{"latency", "2"},
                                       {"show-time", "0.1"},
                                       {"consent", "required"},
                                       {"consent-form", "yes"},
                                       {"adapter", "OtherMobileAds", "not-ready"}})
        EXPECT_EQ(sim.command(w), "") << w[0];
    EXPECT_EQ(sim.primary().consent().consentStatus(), ConsentStatus::Required);
    EXPECT_TRUE(sim.primary().consent().isConsentFormAvailable());
    AdapterStatusMap seen;
    sim.primary().initialize([&](const AdapterStatusMap& m) { seen = m; });
    now = 1.9;
    sim.primary().poll();
    EXPECT_TRUE(seen.empty()) << "the latency is 2 s";
    // Exactly at the latency the answer is due, so the bound is inclusive: 1.9 s is too early and
    // 2.0 s is enough.
    now = 2.0;
    sim.primary().poll();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].className, "OtherMobileAds");
    EXPECT_EQ(seen[0].state, AdapterState::NotReady);
    // The same commands with values they must refuse: a negative or non-numeric latency, and words
    // outside the accepted ones. A "1" does not stand in for "yes".
    for (std::vector<std::string> w : {std::vector<std::string>{"latency", "-1"},
                                       {"latency", "soon"},
                                       {"consent", "maybe"},
                                       {"consent-form", "1"},
                                       {"adapter", "X", "up"}})
        EXPECT_NE(sim.command(w), "") << w[0] << " " << w[1];
}

}  // namespace
