/*
 * Drives the ads manager against a simulated ad network pair and checks what reaches them: which
 * units are loaded, what is shown, and which log lines and analytics events appear. Most tests
 * follow one path: set the simulator's adapters, fills or failures, create the manager, start, and
 * settle so that initialisation and the first loads finish before the manager is called. Simulator
 * settings that affect startup have to come before start. Rewarded, rewarded-interstitial, banner
 * and app-open ads load by themselves at startup, while interstitials need an explicit call, so
 * expected load counts build on that baseline.
 */
#include <gtest/gtest.h>

#include "ads/MediumBannerWhileShown.h"
#include "tests/ads/ads_fixture.h"

using services_impl::AdFill;
using services_impl::AdFormat;

namespace {

// Keeps the order in which the network recorded the loads and keeps repeats, so comparing the
// result with a vector checks count and order as well as the names.
std::vector<std::string> unitsOf(const services_impl::SimulatedAdNetwork& n, AdFormat f) {
    std::vector<std::string> out;
    for (auto& l : n.loads())
        if (l.format == f) out.push_back(l.unitId);
    return out;
}

TEST_F(AdsTest, CreationKeepsTheScreenAwakeSurvivesScreenChangesAndCopiesTheLogSwitch) {
    auto* m = manager(false, true, /*switchableLines=*/false);
    start();
    // One frame is enough for the effects checked below, including the request to initialise the
    // network; no settle is needed because nothing here depends on the outcome of that request.
    frames(1);
    EXPECT_EQ(app.sleepTimeout(), AppShell::neverSleep);
    EXPECT_TRUE(m->gameObject().persistent());
    EXPECT_TRUE(AdmobAdsManager::Logs);
    EXPECT_TRUE(sim.primary().eventsOnMainThread());
    EXPECT_EQ(sim.primary().initializeCalls(), 1);
}

// unitSet is the prefix that the expected unit ids share: "test" gives "test-rewarded",
// "test-medium-banner" and so on.
struct ModeCase {
    bool testMode;
    const char* unitSet;
};
class AdsModeTest : public AdsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AdsModeTest, UnitIdsComeFromTheChosenSetButTheSecondaryAppIdIsAlwaysLive) {
    const ModeCase c = GetParam();
    auto* m = manager(c.testMode);
    start();
    settle();
    // The first-load sequence leaves interstitials out, so both placements are requested by hand.
    // The settle above has to come first, because a request made before the network is ready is
    // dropped.
    m->LoadInterstitialAd();
    m->LoadInterstitialAd_MainMenu();
    settle();
    const std::string set = c.unitSet;
    EXPECT_EQ(unitsOf(sim.primary(), AdFormat::Rewarded), std::vector<std::string>{set + "-rewarded"});
    EXPECT_EQ(unitsOf(sim.primary(), AdFormat::RewardedInterstitial),
              std::vector<std::string>{set + "-rewarded-interstitial"});
    EXPECT_EQ(unitsOf(sim.primary(), AdFormat::Banner), std::vector<std::string>{set + "-medium-banner"});
    // The two placements share one format, so the expected order follows the calls above: gameplay
    // first, then menu.
    EXPECT_EQ(unitsOf(sim.primary(), AdFormat::Interstitial),
              (std::vector<std::string>{set + "-interstitial", set + "-interstitial-menu"}));
    EXPECT_EQ(sim.secondary().appId(), "live-video-app");
    EXPECT_EQ(sim.secondary().testMode(), c.testMode);
    EXPECT_EQ(m->ADMOB_ID.VideoAppId, "live-video-app");

    // The secondary units follow the chosen set as well.
    sim.primary().setFill(AdFill::Empty);
    // Letting go of the held gameplay ad is what sends the next show to the secondary network;
    // while an ad is held, the fallback is not used.
    m->Interstitial_High_Ecpm.reset();
    m->ShowInterstitialAd();
    // A fatal assertion, so the index on the next line is not reached with an empty list.
    ASSERT_EQ(sim.secondary().shows().size(), 1u);
    EXPECT_EQ(sim.secondary().shows()[0], set + "-video-interstitial");
}

INSTANTIATE_TEST_SUITE_P(Sets, AdsModeTest, ::testing::Values(ModeCase{false, "live"}, ModeCase{true, "test"}));

TEST_F(AdsTest, TheSecondaryNetworkReportsItsInitialisationOnceAsAnEvent) {
    manager();
    start();
    settle();
    // Counted instead of searched for, since a plain contains check would also pass if the event
    // were sent twice.
    int sent = 0;
    for (auto& e : analytics.events())
        if (e == AdmobAdsManager::kVideoInitializedEvent) ++sent;
    EXPECT_EQ(sent, 1);
}

TEST_F(AdsTest, AFailedSecondaryInitialisationIsLoggedWithItsKind) {
    sim.secondary().setInitFailure(VideoInitializationError::AdBlockerDetected);
    manager();
    start();
    settle();
    EXPECT_TRUE(log.contains("AdBlockerDetected - simulated initialization failure"));
    EXPECT_FALSE(analytics.contains(AdmobAdsManager::kVideoInitializedEvent));
}

// One set of adapter statuses as reported by the primary network, keyed by adapter name; each
// entry holds a state and a description.
struct AdapterCase {
    const char* name;
    AdapterStatusMap adapters;
    int firstLoads;  // how many times the first-load sequence runs
};
class AdapterMapTest : public AdsTest, public ::testing::WithParamInterface<AdapterCase> {};

TEST_P(AdapterMapTest, TheFirstLoadSequenceRunsOncePerMatchingReadyAdapterName) {
    const AdapterCase& c = GetParam();
    sim.primary().setAdapters(c.adapters);
    auto* m = manager();
    start();
    settle();
    EXPECT_EQ(loadsOf(AdFormat::Banner), c.firstLoads);
    EXPECT_EQ(loadsOf(AdFormat::Rewarded), c.firstLoads);
    EXPECT_EQ(loadsOf(AdFormat::RewardedInterstitial), c.firstLoads);
    EXPECT_EQ(loadsOf(AdFormat::AppOpen), c.firstLoads);
    // A second run replaces the first banner: only one remains.
    EXPECT_EQ(sim.primary().banners().size(), c.firstLoads ? 1u : 0u);
    // Destroying happens per replacement, not per run: two runs log it once, a single run or none
    // does not log it.
    EXPECT_EQ(linesWith("Destroying banner ad."), c.firstLoads > 1 ? 1 : 0);
    // Screens never load the interstitials before the network is ready.
    m->LoadInterstitialAd();
    settle();
    // Stays at one even when the sequence ran twice, because this load comes from the explicit
    // call above and not from the sequence.
    EXPECT_EQ(loadsOf(AdFormat::Interstitial), c.firstLoads ? 1 : 0);
    // Not initialised: not even the secondary fallback is shown.
    m->Interstitial_High_Ecpm.reset();
    m->ShowInterstitialAd();
    // The secondary network is gated by the primary's readiness: with no ready matching adapter
    // the show call stops before the fallback.
    EXPECT_EQ(sim.secondary().shows().size(), c.firstLoads ? 1u : 0u);
}

// Two name fragments are matched independently, and each match on a ready adapter starts a run.
// "ExampleClass.MobileAds" holds both fragments, so one entry gives 2 runs, the same as two
// entries with one fragment each. The case name becomes part of the test name, so it must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Maps, AdapterMapTest,
    ::testing::Values(AdapterCase{"MobileAdsOnly", {{"SimMobileAds", AdapterState::Ready, "main"}}, 1},
                      AdapterCase{"ExampleClassOnly", {{"ExampleClassAdapter", AdapterState::Ready, "example"}}, 1},
                      AdapterCase{"Both",
                                  {{"ExampleClassAdapter", AdapterState::Ready, "example"},
                                   {"SimMobileAds", AdapterState::Ready, "main"}},
                                  2},
                      AdapterCase{"OneNameHoldingBoth", {{"ExampleClass.MobileAds", AdapterState::Ready, "both"}}, 2},
                      AdapterCase{"NotReady", {{"SimMobileAds", AdapterState::NotReady, "main"}}, 0},
                      AdapterCase{"Unknown", {{"OtherNetwork", AdapterState::Ready, "other"}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, ANotReadyAdapterIsASwitchableLine) {
    // Description and name differ here so that the expected line shows where each one goes:
    // description first, name after "Name=".
    sim.primary().setAdapters({{"SimMobileAds", AdapterState::NotReady, "Main adapter"}});
    manager();
    start();
    settle();
    EXPECT_TRUE(log.contains("QZ >> Adapter: Main adapter not ready.Name=SimMobileAds"));
}

TEST_F(AdsTest, WithoutAnAppOpenControllerTheFirstLoadSequenceSkipsThatStepWithAnError) {
    manager(false, /*withAppOpen=*/false);
    start();
    settle();
    EXPECT_TRUE(log.containsError("No AppOpenAdController in the running app"));
    EXPECT_EQ(loadsOf(AdFormat::AppOpen), 0);
    // The rewarded load still happens, so the missing controller costs one step and not the whole
    // sequence.
    EXPECT_EQ(loadsOf(AdFormat::Rewarded), 1);
}

TEST_F(AdsTest, UnreachableNetworkGameplayLoaderIsSilentMenuLoaderSaysSo) {
    auto* m = manager();
    start();
    settle();
    app.setReachability(NetworkReachability::NotReachable);
    // Startup has already written lines, and the silence check below needs an empty log.
    log.clear();
    m->LoadInterstitialAd();
    EXPECT_TRUE(log.lines().empty());
    m->LoadInterstitialAd_MainMenu();
    EXPECT_TRUE(log.containsError("No internet connection. Cannot load ad."));
    m->LoadRewardedVideo();
    m->LoadRewardedInterstitial();
    m->LoadMediumBanner();
    settle();
    EXPECT_EQ(loadsOf(AdFormat::Interstitial), 0);
    EXPECT_EQ(loadsOf(AdFormat::Banner), 1);  // the first-load one only

    // Carrier data counts as reachable.
    app.setReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    m->LoadInterstitialAd();
    settle();
    EXPECT_EQ(loadsOf(AdFormat::Interstitial), 1);
}

TEST_F(AdsTest, GameplayInterstitialLoadsShowsAndReloadsAfterClose) {
    auto* m = manager();
    start();
    settle();
    m->LoadInterstitialAd();
    settle();
    ASSERT_TRUE(m->IsInterstitialAdReady());
    EXPECT_TRUE(log.contains("Interstitial ad loaded with response : simulated primary network"));
    m->LoadInterstitialAd();  // already ready: nothing
    EXPECT_EQ(loadsOf(AdFormat::Interstitial), 1);

    // Showing and settling plays the ad through to its close, and the close triggers the next
    // load. That makes two loads in total: the explicit one and the reload.
    m->ShowInterstitialAd();
    settle();
    // Each line is looked up on its own, so the order of the lines is not checked.
    for (const char* line : {"Interstitial ad full screen content opened.", "Interstitial ad recorded an impression.",
                             "Interstitial ad paid 1250 USD.", "Interstitial ad full screen content closed.",
                             "Destroying interstitial ad."})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_EQ(loadsOf(AdFormat::Interstitial), 2);
    EXPECT_TRUE(m->IsInterstitialAdReady());
}

// line is a fragment searched for inside the logged text, so a case may give just the start of a
// message, as the "Code: 0" case does.
struct LoadFailCase {
    AdFill fill;
    const char* line;
};
class InterstitialLoadFailTest : public AdsTest, public ::testing::WithParamInterface<LoadFailCase> {};

TEST_P(InterstitialLoadFailTest, GameplayFailuresAreErrorsMenuFailuresAreInfoAndNeitherRetries) {
    auto* m = manager();
    start();
    settle();
    // Limited to interstitials and set after startup, so the first-load sequence still gets its
    // normal fills.
    sim.primary().setFill(AdFormat::Interstitial, GetParam().fill);
    m->LoadInterstitialAd();
    m->LoadInterstitialAd_MainMenu();
    // Leaves time for a delayed retry to show up. The count stays at 2: one gameplay request and
    // one menu request.
    seconds(5);
    EXPECT_EQ(loadsOf(AdFormat::Interstitial), 2);
    // Both loaders write the same text, so the level is what tells them apart; the conditional
    // picks which counter to increment.
    int errors = 0, infos = 0;
    for (auto& l : log.lines())
        if (l.text.find(GetParam().line) != std::string::npos)
            ++(l.level == services_impl::Log::Level::Error ? errors : infos);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(infos, 1);
    EXPECT_FALSE(m->IsInterstitialAdReady());
}

INSTANTIATE_TEST_SUITE_P(
    Fills, InterstitialLoadFailTest,
    ::testing::Values(
        LoadFailCase{AdFill::Empty, "Interstitial ad failed to load an ad with error : Code: 3, Message: No fill."},
        LoadFailCase{AdFill::Error, "Interstitial ad failed to load an ad with error : Code: 0"},
        LoadFailCase{AdFill::Nothing, "Unexpected error: Interstitial load event fired with null ad and null error."}));

TEST_F(AdsTest, GameplayPlacementFallsBackToTheSecondaryInterstitialOnlyWhenNoneIsHeld) {
    auto* m = manager();
    start();
    settle();
    // None loaded yet.
    m->ShowInterstitialAd();
    // Checked before settling: the secondary show and the AdShowing flag are set within the call
    // itself, while the completion line arrives later.
    ASSERT_EQ(sim.secondary().shows(), std::vector<std::string>{"live-video-interstitial"});
    EXPECT_TRUE(appOpen->AdShowing);
    settle();
    EXPECT_TRUE(log.contains("Ad_completed"));

    // Held but unable to show: nothing at all.
    m->LoadInterstitialAd();
    settle();
    // Unlike reset, destroy leaves the manager holding the ad, which is now unable to show. That
    // is enough to block the fallback.
    m->Interstitial_High_Ecpm->destroy();
    // Cleared by hand because the first show set it; the final check can then tell whether the
    // second call set it again.
    appOpen->AdShowing = false;
    m->ShowInterstitialAd();
    settle();
    // Still the one show from the first half of the test.
    EXPECT_EQ(sim.secondary().shows().size(), 1u);
    EXPECT_EQ(sim.primary().showCount(), 0);
    EXPECT_FALSE(appOpen->AdShowing);
}

TEST_F(AdsTest, MenuPlacementHasNoFallback) {
    auto* m = manager();
    start();
    settle();
    m->ShowInterstitialAd_MainMenu();
    EXPECT_TRUE(sim.secondary().shows().empty());
    m->LoadInterstitialAd_MainMenu();
    settle();
    m->ShowInterstitialAd_MainMenu();
    EXPECT_TRUE(log.contains("Showing interstitial ad."));
    settle();
    EXPECT_EQ(sim.primary().showCount(), 1);
    EXPECT_EQ(loadsOf(AdFormat::Interstitial), 2);  // reloaded after close
}

TEST_F(AdsTest, APanelWithTheBannerWidgetShowsTheMediumBannerExactlyWhileItIsShown) {
    manager();
    // The panel starts inactive, so the banner has to stay hidden through startup until the first
    // activation.
    auto* panel = object("PausePanel", nullptr, false);
    add<MediumBannerWhileShown>(panel)->position = AdPosition::TopRight;
    start();
    settle();
    ASSERT_EQ(sim.primary().banners().size(), 1u);
    EXPECT_FALSE(sim.primary().banners()[0].visible);
    // The second round checks that hiding leaves the banner reusable, so that reopening the panel
    // shows it again.
    for (int round = 0; round < 2; ++round) {
        panel->setActive(true);
        EXPECT_TRUE(sim.primary().banners()[0].visible) << round;
        EXPECT_EQ(sim.primary().banners()[0].position, AdPosition::TopRight);
        panel->setActive(false);
        EXPECT_FALSE(sim.primary().banners()[0].visible) << round;
    }
    // Leaving the screen with the panel open takes the banner away with it.
    panel->setActive(true);
    panel->destroy();
    // The banner is checked a frame after the destroy call, giving the panel's removal time to
    // take effect.
    frames(1);
    EXPECT_FALSE(sim.primary().banners()[0].visible);
}

TEST_F(AdsTest, AMediumBannerStaysHiddenUntilShownThenMovesToTheAskedAnchor) {
    auto* m = manager();
    start();
    settle();
    auto banners = sim.primary().banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_TRUE(banners[0].loaded);
    EXPECT_FALSE(banners[0].visible);
    EXPECT_EQ(banners[0].size, AdSize::MediumRectangle);
    EXPECT_TRUE(log.contains("Banner view loaded an ad with response : "));

    m->ShowM();
    // The local list is a copy, so it has to be fetched again to see the state after the show
    // call.
    banners = sim.primary().banners();
    EXPECT_TRUE(banners[0].visible);
    EXPECT_EQ(banners[0].position, AdPosition::BottomLeft);
    EXPECT_TRUE(log.contains("QZ >> Admob:mediumBanner:Hide_M_Ecpm"));

    m->ShowMediumBanner(AdPosition::TopRight);
    EXPECT_EQ(sim.primary().banners()[0].position, AdPosition::TopRight);
    m->HideMediumBannerEvent();
    EXPECT_FALSE(sim.primary().banners()[0].visible);
    // Hiding makes the manager report not ready, although the network still lists the banner.
    EXPECT_FALSE(m->IsMediumBannerReady());
}

TEST_F(AdsTest, AFailedBannerLoadIsAnErrorLineAndIsNotRetried) {
    // The banner loads during startup, so the failing fill has to be in place before start.
    sim.primary().setFill(AdFormat::Banner, AdFill::Error);
    manager();
    start();
    seconds(5);
    EXPECT_TRUE(log.containsError("Banner view failed to load an ad with error : "));
    EXPECT_EQ(loadsOf(AdFormat::Banner), 1);
}

TEST_F(AdsTest, AnExceptionWhileShowingTheBannerIsCaughtAndLoggedAsASwitchableLine) {
    for (bool switchable : {true, false}) {
        SCOPED_TRACE(switchable);
        // Rebuilds the fixture so the second pass gets a fresh manager and simulator. The
        // framework's own SetUp before the body and TearDown after it keep the calls paired.
        TearDown();
        SetUp();
        log.clear();
        auto* m = manager(false, true, switchable);
        start();
        settle();
        // The network's banner goes away behind the manager's back.
        m->MediumBannerMediumEcpm->destroy();
        m->ShowM();
        // Only the caught error depends on the switch; the line checked next is written in both
        // passes.
        EXPECT_EQ(log.contains("Medium Banner Error: the banner view has been destroyed"), switchable);
        EXPECT_TRUE(log.contains("Showing banner view."));
    }
}

TEST_F(AdsTest, SmallBannersAreNeverCreated) {
    auto* m = manager();
    start();
    settle();
    // Loading, showing and hiding are all called with no small banner in existence, so each call
    // has to cope with empty holders and leave them empty.
    m->Load_Left_SmallBanner();
    m->Show_Left_SmallBanner();
    m->ShowBanner();
    m->Hide_Left_SmallBannerEvent();
    m->Hide_Right_SmallBannerEvent();
    EXPECT_FALSE(m->SmallBanner_L_Medium_Ecpm);
    EXPECT_FALSE(m->SmallBanner_R_Medium_Ecpm);
    EXPECT_FALSE(m->IsSmallFirstBannerReady());
    EXPECT_FALSE(log.contains("smallBanner"));
}

}  // namespace
