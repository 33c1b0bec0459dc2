/*
 * Checks that a headless host comes with simulated ad networks and a scripted web, that script
 * commands steer them, and that live mode writes analytics into a data folder. The tests look
 * through the host's runtime services, so they see the same pointers the game code gets. A command
 * handler takes the host and its words, and puts its complaint in `failure` when it refuses them.
 * Live mode is set outside any host, so it is switched on before the host is made and off again
 * afterwards.
 */
#include "tools/ads_extension.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "services/ad_simulation.h"
#include "tools/headless_host.h"
#include "tools/script_commands.h"
#include "tools/temp_dir.h"

namespace {

TEST(AdsExtensionTest, EveryHeadlessHostGetsTheSimulatedNetworksScriptedWebAndTheirCommands) {
    tools::HeadlessHost host;
    services_impl::AdSimulation* sim = tools::adSimulation(host);
    ASSERT_TRUE(sim);
    EXPECT_EQ(host.runtime().services().ads, &sim->primary());
    EXPECT_EQ(host.runtime().services().videoAds, &sim->secondary());

    const tools::ScriptCommand* ads = tools::findScriptCommand("ads");
    const tools::ScriptCommand* net = tools::findScriptCommand("net");
    ASSERT_TRUE(ads && net);
    std::string failure;
    EXPECT_TRUE(ads->handler(host, {{"primary"}, {"empty"}}, failure)) << failure;
    // An unknown word must be refused, with the usage text left in `failure`.
    EXPECT_FALSE(ads->handler(host, {{"primary"}, {"full"}}, failure));
    EXPECT_NE(failure.find("expected: ads"), std::string::npos);

    EXPECT_TRUE(net->handler(host, {{"http://promo.test/a"}, {"ok"}, {"body", true}}, failure)) << failure;
    auto r = host.runtime().services().web->getText("http://promo.test/a");
    // The scripted answer has to be complete after this one frame.
    host.frame();
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->text(), "body");

    // The configuration applies: no primary inventory.
    std::optional<AdError> error;
    // The callback writes to a local by reference, and the answer is only looked at after the host
    // has run for a second.
    sim->primary().loadInterstitial("unit", AdRequest{}, [&](auto, std::optional<AdError> e) { error = e; });
    host.run(1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 3);
}

// Hosts alive side by side (a test's probe host beside the one it checks)
// each reach the networks their own runtime was given, before and after the other goes.
TEST(AdsExtensionTest, EachHostReachesTheNetworksItsRuntimeWasGiven) {
    // On the heap so that it can go while `second` lives on; as a plain local it would be
    // destroyed last.
    auto first = std::make_unique<tools::HeadlessHost>();
    tools::HeadlessHost second;
    ASSERT_TRUE(tools::adSimulation(*first) && tools::adSimulation(second));
    EXPECT_EQ(&tools::adSimulation(*first)->primary(), first->runtime().services().ads);
    EXPECT_EQ(&tools::adSimulation(second)->secondary(), second.runtime().services().videoAds);

    // If hosts shared one entry, or the newest replaced the others, `second` would now reach the
    // wrong networks.
    first.reset();
    tools::HeadlessHost third;
    EXPECT_EQ(&tools::adSimulation(second)->primary(), second.runtime().services().ads);
    EXPECT_EQ(&tools::adSimulation(third)->primary(), third.runtime().services().ads);
    std::string failure;
    EXPECT_TRUE(tools::findScriptCommand("ads")->handler(second, {{"primary"}, {"empty"}}, failure)) << failure;
}

// A played game keeps its analytics beside its save, in the folder
// --data-dir names, and its web failures in the log.
TEST(AdsExtensionTest, LiveAnalyticsFollowTheDataDirectoryAndWebFailuresAreLogged) {
    tools::TempDir data("throttle-live");
    tools::useLiveWebAndAnalytics(true, data.path());
    {
        tools::HeadlessHost host;
        ASSERT_TRUE(host.runtime().services().analytics);
        host.runtime().services().analytics->logEvent("LiveProbe");
        // No frame runs before the check below, so this request has to fail at once.
        auto r = host.runtime().services().web->getImage("ftp://promo.test/tile.png");
        ASSERT_TRUE(r->isDone());
        EXPECT_TRUE(host.log().containsError("ftp://promo.test/tile.png"));
    }
    tools::useLiveWebAndAnalytics(false);
    std::ifstream in(data.path() + "/analytics.jsonl");
    std::string line;
    // Just the first line is read, so the probe must be the first event in the file.
    ASSERT_TRUE(std::getline(in, line)) << "no analytics file in the data directory";
    EXPECT_NE(line.find("\"LiveProbe\""), std::string::npos) << line;
}

}  // namespace
