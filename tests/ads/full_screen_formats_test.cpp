// The full-screen placements share one load-and-show path; what tells them
// apart is their own lines, their order and their level, for a whole show
// (show, events, close, the reload) and for a load the network botches.
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "tests/ads/ads_fixture.h"

using services_impl::AdFill;
using services_impl::AdFormat;
using Level = services_impl::Log::Level;

namespace {

// A log line cut down to what these tests compare. The defaulted equality checks level and text
// together, so the right words at the wrong level still count as a mismatch.
struct Line {
    Level level;
    std::string text;
    bool operator==(const Line&) const = default;
};

// GoogleTest uses this operator to print expected and actual lines when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << (l.level == Level::Error ? "error: " : "info: ") << l.text;
}

// A test name from a case's description: its letters and digits.
std::string caseName(const std::string& what) {
    std::string out;
    // GoogleTest wants parameter names without spaces or punctuation and unique in their suite, so
    // two descriptions that differ in those characters alone would clash. "app open" becomes
    // "appopen". The cast is needed because isalnum is undefined for a negative char.
    for (char ch : what)
        if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
    return out;
}

class FullScreenFormatsTest : public AdsTest {
protected:
    // The lines written since `from`.
    std::vector<Line> since(std::size_t from) const {
        // `from` is the value of log.lines().size() taken before the action under test. Lines are
        // copied, so the result stays usable while the log grows, and it is empty if nothing was
        // written since.
        std::vector<Line> out;
        for (std::size_t i = from; i < log.lines().size(); ++i)
            out.push_back({log.lines()[i].level, log.lines()[i].text});
        return out;
    }
};

// One signature has to fit every placement, so `show` gets the manager, the app-open controller
// and the reward delegate, and each case ignores what it does not need. `rewards` is how many
// payments the probe must have counted.
struct ShowCase {
    const char* name;
    std::function<void(AdmobAdsManager&, AppOpenAdController&, RewardUserDelegate)> show;
    std::vector<Line> lines;
    int rewards;
};

// The simulated network's response text for a unit.
std::string response(const std::string& format, const std::string& unit) {
    return "simulated primary network, " + format + " unit '" + unit + "'";
}

Line info(std::string text) { return {Level::Info, std::move(text)}; }
Line error(std::string text) { return {Level::Error, std::move(text)}; }

// Each list is the complete output of one show, down to the last line of the reload, and its order
// matters. In both rewarded cases the reward line comes before the close line.
const ShowCase showCases[] = {
    {"rewarded video",
     [](AdmobAdsManager& m, AppOpenAdController&, RewardUserDelegate r) { m.ShowRewardedVideo(r); },
     {info("Showing rewarded ad."), info("Rewarded ad full screen content opened."),
      info("Rewarded ad recorded an impression."), info("Rewarded ad paid 1250 USD."),
      info("Rewarded ad granted a reward: 10 coins"), info("Rewarded ad full screen content closed."),
      info("Destroying rewarded ad."), info("Loading rewarded ad."),
      info("Rewarded ad loaded with response : " + response("rewarded", "live-rewarded"))},
     1},
    {"rewarded interstitial (no showing line)",
     [](AdmobAdsManager& m, AppOpenAdController&, RewardUserDelegate r) { m.ShowRewardedInterstitialAd(r); },
     {info("Rewarded interstitial ad full screen content opened."),
      info("Rewarded interstitial ad recorded an impression."), info("Rewarded interstitial ad paid 1250 USD."),
      info("Rewarded interstitial ad rewarded : 10"), info("Rewarded interstitial ad full screen content closed."),
      info("Destroying rewarded interstitial ad."), info("Loading rewarded interstitial ad."),
      info("Rewarded interstitial ad loaded with response : " +
           response("rewarded interstitial", "live-rewarded-interstitial"))},
     1},
    {"menu interstitial",
     [](AdmobAdsManager& m, AppOpenAdController&, RewardUserDelegate) { m.ShowInterstitialAd_MainMenu(); },
     {info("Showing interstitial ad."), info("Interstitial ad full screen content opened."),
      info("Interstitial ad recorded an impression."), info("Interstitial ad paid 1250 USD."),
      info("Interstitial ad full screen content closed."), info("Destroying interstitial ad."),
      info("Loading interstitial ad."),
      info("Interstitial ad loaded with response : " + response("interstitial", "live-interstitial-menu"))},
     0},
    // The app-open ad is replaced without a line, and its close line follows the reload.
    {"app open",
     [](AdmobAdsManager&, AppOpenAdController& c, RewardUserDelegate) { c.ShowAppOpenAd(); },
     {info("Showing app open ad."), info("App open ad full screen content opened."),
      info("App open ad recorded an impression."), info("App open ad paid 1250 USD."), info("Loading the app open ad."),
      info("App open ad full screen content closed."),
      info("App open ad loaded with response : " + response("app open", AppOpenAdController::kDefaultUnitId))},
     0},
};

class WholeShowTest : public FullScreenFormatsTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(WholeShowTest, WritesThePlacementsOwnLinesInOrder) {
    const ShowCase& c = GetParam();
    auto* m = manager();
    start();
    settle();
    // The menu interstitial is requested explicitly so that its own case has an ad to show. Every
    // case does this before the mark below is taken, which keeps these loading lines out of the
    // comparison.
    m->LoadInterstitialAd_MainMenu();
    settle();
    const std::size_t from = log.lines().size();
    c.show(*m, *appOpen, reward->delegate());
    settle();
    // The whole vectors are compared, so an extra, missing or swapped line fails as surely as a
    // wrong word.
    EXPECT_EQ(since(from), c.lines);
    EXPECT_EQ(reward->paid, c.rewards);
}

INSTANTIATE_TEST_SUITE_P(Placements, WholeShowTest, ::testing::ValuesIn(showCases),
                         [](const auto& info) { return caseName(info.param.name); });

// `fill` is what the simulated network answers for `format`, and `line` is the last line the load
// must leave in the log.
struct FailCase {
    const char* name;
    AdFormat format;
    AdFill fill;
    std::function<void(AdmobAdsManager&, AppOpenAdController&)> load;
    Line line;
};

// These four share the parameter list of FailCase::load, so each names just the object it needs.
const auto video = [](AdmobAdsManager& m, AppOpenAdController&) { m.LoadRewardedVideo(); };
const auto ri = [](AdmobAdsManager& m, AppOpenAdController&) { m.LoadRewardedInterstitial(); };
const auto menu = [](AdmobAdsManager& m, AppOpenAdController&) { m.LoadInterstitialAd_MainMenu(); };
const auto appOpenLoad = [](AdmobAdsManager&, AppOpenAdController& c) { c.LoadAppOpenAd(); };
// The level is part of the expectation: the menu interstitial reports an answer with neither ad
// nor error as info, while the other placements report theirs as an error.
const FailCase failCases[] = {
    {"rewarded, neither ad nor error", AdFormat::Rewarded, AdFill::Nothing, video,
     error("Unexpected error: Rewarded load event fired with null ad and null error.")},
    {"rewarded interstitial, neither ad nor error", AdFormat::RewardedInterstitial, AdFill::Nothing, ri,
     error("Unexpected error: Rewarded interstitial load event fired with null ad and null error.")},
    {"rewarded interstitial, no fill", AdFormat::RewardedInterstitial, AdFill::Empty, ri,
     error("Rewarded interstitial ad failed to load an ad with error : Code: 3, Message: No fill., Domain: simulated")},
    {"menu interstitial, neither: an info line", AdFormat::Interstitial, AdFill::Nothing, menu,
     info("Unexpected error: Interstitial load event fired with null ad and null error.")},
    {"app open, neither: its load-error line without error text", AdFormat::AppOpen, AdFill::Nothing, appOpenLoad,
     error("app open ad failed to load an ad with error : ")},
};

class BotchedLoadTest : public FullScreenFormatsTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(BotchedLoadTest, WritesThePlacementsOwnLineAndHoldsNothing) {
    const FailCase& c = GetParam();
    // The fill is set before the start so that loads made during it get the same answer. Set
    // later, a rewarded or app-open ad could already be held and the readiness checks below would
    // fail.
    sim.primary().setFill(c.format, c.fill);
    auto* m = manager();
    start();
    settle();
    // The first load asked for the rewarded formats and the app-open ad already; ask again for a record of one.
    const std::size_t from = log.lines().size();
    c.load(*m, *appOpen);
    settle();
    const std::vector<Line> lines = since(from);
    // back() on an empty vector is undefined, so the test has to stop here if the load wrote
    // nothing.
    ASSERT_FALSE(lines.empty());
    // A load may write other lines first, such as its loading line, so the last one is compared.
    EXPECT_EQ(lines.back(), c.line);
    // The other formats keep their normal fill and may be ready, so these checks count just for
    // the case's own format. The menu interstitial needs no such condition, because the one case
    // that requests it gets no ad.
    EXPECT_FALSE(m->IsRewardedAdReady() && c.format == AdFormat::Rewarded);
    EXPECT_FALSE(m->IsRewardedInterstitialAdReady() && c.format == AdFormat::RewardedInterstitial);
    EXPECT_FALSE(m->IsInterstitialAdReady_MainMenu());
    EXPECT_FALSE(appOpen->IsAdAvailable() && c.format == AdFormat::AppOpen);
}

INSTANTIATE_TEST_SUITE_P(Placements, BotchedLoadTest, ::testing::ValuesIn(failCases),
                         [](const auto& info) { return caseName(info.param.name); });

}  // namespace
