/*
 * Tests when an app-open ad appears as the player returns to the app, and how the consent form
 * flow proceeds. The app-open tests pause and resume the runtime against simulated networks, then
 * judge the result from log lines and load counts. The consent tests script the status, the form
 * and its results first, because the flow begins once run() adds the component and starts it.
 */
#include <gtest/gtest.h>

#include "ads/GDPRConsentMessage.h"
#include "tests/ads/ads_fixture.h"

using services_impl::AdFill;
using services_impl::AdFormat;

namespace {

class AppOpenTest : public AdsTest {
protected:
    // The app goes to the background and comes back.
    void leaveAndReturn() {
        rt->pause(true);
        rt->pause(false);
    }
    // Shows are counted by their log line, so rewording that line or clearing the log changes the
    // result.
    int appOpenShows() const { return linesWith("Showing app open ad."); }
};

TEST_F(AppOpenTest, ReturningFromTheGamesOwnAdShowsNoAppOpenAdButTheNextReturnDoes) {
    auto* m = manager();
    start();
    settle();
    ASSERT_TRUE(appOpen->IsAdAvailable());
    m->LoadInterstitialAd();
    settle();
    m->ShowInterstitialAd();  // the network pauses the app while it shows, and resumes it after
    settle();
    // The interstitial itself caused a pause and a resume. If that resume were treated as a
    // player's return, this would be 1.
    EXPECT_EQ(appOpenShows(), 0);
    EXPECT_FALSE(appOpen->AdShowing);

    leaveAndReturn();
    EXPECT_EQ(appOpenShows(), 1);
    settle();
    EXPECT_TRUE(log.contains("App open ad full screen content closed."));
    // Closed: a new one is loaded, and the return from the app-open ad itself shows nothing.
    EXPECT_EQ(loadsOf(AdFormat::AppOpen), 2);
    EXPECT_EQ(appOpenShows(), 1);
    EXPECT_TRUE(appOpen->IsAdAvailable());
}

TEST_F(AppOpenTest, SecondaryNetworkAdsCountAsTheGamesOwnToo) {
    sim.primary().setFill(AdFill::Empty);
    // App-open ads keep filling while the rest of the primary network is empty. The interstitial
    // must then come from the secondary network, yet an app-open ad is ready for the later return.
    sim.primary().setFill(AdFormat::AppOpen, AdFill::Fill);
    auto* m = manager();
    start();
    settle();
    m->ShowInterstitialAd();  // no primary interstitial: the secondary one
    settle();
    EXPECT_EQ(sim.secondary().shows().size(), 1u);
    EXPECT_EQ(appOpenShows(), 0);
    leaveAndReturn();
    EXPECT_EQ(appOpenShows(), 1);
}

struct ExpiryCase {
    int secondsAfterLoad;
    bool shown;
};
class AppOpenExpiryTest : public AppOpenTest, public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(AppOpenExpiryTest, AnAdLoadedFourHoursAgoIsNoLongerShownAndNothingIsLogged) {
    // Starting at 20:00 puts the four-hour limit at midnight, so the expired cases also cross a
    // change of date.
    localClock.set({2026, 12, 22, 20, 0, 0}, 0);
    auto* c = add<AppOpenAdController>(object("AppOpen"));
    start();
    c->LoadAppOpenAd();
    settle();
    localClock.advance(GetParam().secondsAfterLoad);
    // Drops the lines written by the load, so that an expired ad can be shown to leave the log
    // empty.
    log.clear();
    leaveAndReturn();
    EXPECT_EQ(appOpenShows(), GetParam().shown ? 1 : 0);
    if (!GetParam().shown) {
        EXPECT_TRUE(log.lines().empty());
    }
}

// The limit is exclusive: at 14340 seconds the ad still shows, at exactly 14400 it no longer does.
INSTANTIATE_TEST_SUITE_P(Ages, AppOpenExpiryTest,
                         ::testing::Values(ExpiryCase{60, true}, ExpiryCase{4 * 3600 - 60, true},
                                           ExpiryCase{4 * 3600, false}, ExpiryCase{4 * 3600 + 60, false}));

TEST_F(AppOpenTest, NotReadyIsWrittenOnlyWhenAskedDirectly) {
    auto* c = add<AppOpenAdController>(object("AppOpen"));
    start();
    // Nothing has been loaded, so the return finds no ad and stays silent. The direct call below
    // meets the same state but reports it.
    leaveAndReturn();
    EXPECT_TRUE(log.lines().empty());
    c->ShowAppOpenAd();
    EXPECT_TRUE(log.containsError("App open ad is not ready yet."));
}

TEST_F(AppOpenTest, AFailedLoadIsAnErrorAndNotRetried) {
    sim.primary().setFill(AdFormat::AppOpen, AdFill::Empty);
    auto* c = add<AppOpenAdController>(object("AppOpen"));
    start();
    c->LoadAppOpenAd();
    // Leaves time for a retry to show up in the load count, which must stay at 1.
    seconds(5);
    EXPECT_TRUE(log.containsError("app open ad failed to load an ad with error : Code: 3, Message: No fill."));
    EXPECT_EQ(loadsOf(AdFormat::AppOpen), 1);
    // No manager is built in this test, so the controller falls back on its own default unit id.
    EXPECT_EQ(sim.primary().loads().back().unitId, AppOpenAdController::kDefaultUnitId);
}

TEST_F(AppOpenTest, AFailedShowReloads) {
    auto* c = add<AppOpenAdController>(object("AppOpen"));
    start();
    c->LoadAppOpenAd();
    settle();
    // Armed after the load has settled, so the show is what fails. The second load counted below
    // is the replacement for the ad that couldn't be shown.
    sim.primary().failNextShow();
    c->ShowAppOpenAd();
    settle();
    EXPECT_TRUE(log.containsError("App open ad failed to open full screen content with error : "));
    EXPECT_EQ(loadsOf(AdFormat::AppOpen), 2);
}

TEST_F(AppOpenTest, TheLatestControllerIsTheInstance) {
    auto* first = add<AppOpenAdController>(object("A"));
    auto* second = add<AppOpenAdController>(object("B"));
    start();
    EXPECT_NE(first, second);
    // A later controller takes over the instance, unlike cpManager, where the first one keeps it.
    EXPECT_EQ(AppOpenAdController::Instance.get(), second);
}

// ---------------------------------------------------------------------------

class ConsentTest : public AdsTest {
protected:
    void run() {
        add<GDPRConsentMessage>(object("Consent"));
        start();
        seconds(5);
    }
};

TEST_F(ConsentTest, TheFormIsShownAgainWhileConsentIsStillRequired) {
    auto& p = sim.primary();
    p.setConsentStatus(ConsentStatus::Required);
    p.setConsentFormAvailable(true);
    // Results are used in order: the first leaves consent Required, which brings the form up
    // again, and the second makes it Obtained, which ends the loop at two shows.
    p.queueFormResult({std::nullopt, ConsentStatus::Required});  // closed without choosing
    p.queueFormResult({std::nullopt, ConsentStatus::Obtained});
    run();
    EXPECT_EQ(p.formShows(), 2);
    EXPECT_EQ(p.consent().consentStatus(), ConsentStatus::Obtained);
    ASSERT_TRUE(p.lastConsentRequest());
    EXPECT_FALSE(p.lastConsentRequest()->tagForUnderAgeOfConsent);
    EXPECT_EQ(p.lastConsentRequest()->consentDebugSettings.debugGeography, DebugGeography::EEA);
    EXPECT_EQ(p.lastConsentRequest()->consentDebugSettings.testDeviceHashedIds, std::vector<std::string>{""});
}

struct ConsentCase {
    const char* name;
    ConsentStatus status;
    bool formAvailable;
    int formShows;
};
class ConsentPathTest : public ConsentTest, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(ConsentPathTest, TheFormIsShownOnlyWhenAvailableAndRequired) {
    sim.primary().setConsentStatus(GetParam().status);
    sim.primary().setConsentFormAvailable(GetParam().formAvailable);
    run();
    EXPECT_EQ(sim.primary().formShows(), GetParam().formShows);
}

// Only the first row meets both conditions. Each of the others breaks just one of them, so a form
// shown there points to the check that was lost.
INSTANTIATE_TEST_SUITE_P(Paths, ConsentPathTest,
                         ::testing::Values(ConsentCase{"RequiredAndAvailable", ConsentStatus::Required, true, 1},
                                           ConsentCase{"RequiredNoForm", ConsentStatus::Required, false, 0},
                                           ConsentCase{"NotRequired", ConsentStatus::NotRequired, true, 0},
                                           ConsentCase{"Obtained", ConsentStatus::Obtained, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsentTest, AnUpdateErrorWritesAnInfoThenAnErrorLineAndStops) {
    FormError e{7, "consent server unreachable"};
    sim.primary().setConsentUpdateError(e);
    // Required status and an available form would normally lead to a show, so the zero shows below
    // come from the update error alone.
    sim.primary().setConsentStatus(ConsentStatus::Required);
    sim.primary().setConsentFormAvailable(true);
    run();
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, services_impl::Log::Level::Info);
    EXPECT_EQ(log.lines()[0].text, e.toString());
    EXPECT_EQ(log.lines()[1].level, services_impl::Log::Level::Error);
    // The error line is the info text followed by the message and the code, so it ends in "consent
    // server unreachable 7".
    EXPECT_EQ(log.lines()[1].text, e.toString() + " consent server unreachable 7");
    EXPECT_EQ(sim.primary().formShows(), 0);
}

TEST_F(ConsentTest, FormLoadAndShowErrorsEndTheFlow) {
    sim.primary().setConsentStatus(ConsentStatus::Required);
    sim.primary().setConsentFormAvailable(true);
    // Consent stays Required after this result, which would reopen the form if the error didn't
    // end the flow first.
    sim.primary().queueFormResult({FormError{2, "form dismissed by the system"}, ConsentStatus::Required});
    run();
    EXPECT_EQ(sim.primary().formShows(), 1);  // no line, no second show
    EXPECT_TRUE(log.lines().empty());

    // Rebuilds the runtime for a second scenario within one test. The simulation is a fixture
    // member that SetUp doesn't recreate, so the Required status and the available form are not
    // set again here.
    TearDown();
    SetUp();
    log.clear();
    sim.primary().setConsentFormLoadError(FormError{4, "no form configured"});
    run();
    EXPECT_TRUE(log.containsError(FormError{4, "no form configured"}.toString()));
}

}  // namespace
