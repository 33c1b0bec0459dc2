/*
 * Checks how a headless host starts and relaunches: its extensions, its device clock, the store
 * and log file it is given, and content it cannot read. A recorder extension writes each call it
 * gets into the shared `recorded` list, and joins a host only while the fixture has `recording`
 * set. The fixture sets that flag and writes a Splash screen before the test makes its host, so
 * launch() without a name has something to show.
 */
#include "tools/headless_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/local_clock.h"
#include "platform/physics_host.h"
#include "platform/prefs_store.h"
#include "platform/services.h"
#include "services/memory_prefs.h"
#include "tools/temp_dir.h"

namespace {

// Records what the host asks of an extension, in order.
struct Recorder final : tools::HostExtension {
    std::vector<std::string>& calls;
    services_impl::MemoryAnalytics own;
    explicit Recorder(std::vector<std::string>& c) : calls(c) {}
    void provide(Services& s) override {
        calls.push_back("provide");
        s.analytics = &own;
    }
    void attach(engine::Runtime& rt) override {
        // Compares with the pointer set in provide(), so the recorded text shows whether the
        // replacement reached the runtime.
        calls.push_back(rt.services().analytics == &own ? "attach with own analytics" : "attach");
    }
    void relaunching() override { calls.push_back("relaunching"); }
};

std::vector<std::string> recorded;
bool recording = false;  // hosts of other tests get no recorder
// The initializer is there for its effect, registering the factory before the tests run; the
// variable is not read. The factory looks at `recording` when it is called, not at registration.
[[maybe_unused]] const bool registered =
    tools::registerHostExtension("recorder", [](tools::HeadlessHost&) -> std::unique_ptr<tools::HostExtension> {
        if (!recording) return nullptr;
        return std::make_unique<Recorder>(recorded);
    });

tools::HostOptions withScreen(const std::string& dir) {
    tools::HostOptions o;
    o.contentDirs = {dir};
    o.console = tools::HostOptions::Console::Quiet;
    return o;
}

class HeadlessHostTest : public ::testing::Test {
protected:
    tools::TempDir content{"throttle-host-test"};
    void SetUp() override {
        // The list outlives each test, so calls left from an earlier host are dropped.
        recorded.clear();
        recording = true;
        content.write("Splash.json", R"({"screen": "Splash", "objects": [{"name": "First"}]})");
    }
    void TearDown() override { recording = false; }
};

TEST_F(HeadlessHostTest, ExtensionsServeAdaptersAndHearOfRelaunches) {
    tools::HeadlessHost host(withScreen(content.path()));
    ASSERT_NE(host.extension("recorder"), nullptr);
    EXPECT_EQ(host.extension("nothing"), nullptr);
    ASSERT_TRUE(host.launch());
    ASSERT_TRUE(host.relaunch());
    // provide() must come before attach(), which already sees the replaced adapter. The relaunch
    // adds one call and repeats neither of them.
    EXPECT_EQ(recorded, (std::vector<std::string>{"provide", "attach with own analytics", "relaunching"}));
    // The cast holds because the factory registered under this name makes nothing but a Recorder.
    EXPECT_EQ(services().analytics, &static_cast<Recorder*>(host.extension("recorder"))->own);
}

TEST_F(HeadlessHostTest, SetDeviceClockRunsOnWithTheFramesAcrossRelaunches) {
    tools::HeadlessHost host(withScreen(content.path()));
    ASSERT_TRUE(host.launch());
    LocalDateTime t;
    ASSERT_TRUE(localtime_calc::fromIso("2026-12-31T23:59:00", t));
    // Ties the given time to the host's elapsed time, so the 30 seconds run next move it from
    // 23:59:00 to 23:59:30.
    host.deviceClock().set(t, host.elapsed());
    host.run(30);
    EXPECT_EQ(localtime_calc::toIso(services().localClock->now()), "2026-12-31T23:59:30");
    host.relaunch();
    host.run(45);
    host.deviceClock().advance(3600);
    // From 23:59:30, 45 seconds lead to 00:00:15 in the new year, and 3600 more to 01:00:15. A
    // clock reset by the relaunch would miss this.
    EXPECT_EQ(localtime_calc::toIso(services().localClock->now()), "2027-01-01T01:00:15");
}

TEST_F(HeadlessHostTest, OpensTheGivenStoreAndWritesTheLogFile) {
    auto opts = withScreen(content.path());
    // The `state` folder does not exist yet, so it has to be created for the log.
    std::string logFile = content.path() + "/state/throttle.log";
    opts.logFile = logFile;
    services_impl::MemoryPrefs* made = nullptr;
    opts.openStore = [&](DebugLog& log) {
        log.info("store opened");
        auto p = std::make_unique<services_impl::MemoryPrefs>();
        p->setInt("coins", 12);
        // Noted before ownership passes to the host; the pointer is used only while that host
        // lives.
        made = p.get();
        return p;
    };
    {
        tools::HeadlessHost host(std::move(opts));
        EXPECT_EQ(&host.prefs(), made);
        EXPECT_EQ(services().prefs->getInt("coins"), 12);
        // An unknown name must fail without marking the host launched; the error it logs is looked
        // for in the file below.
        EXPECT_FALSE(host.launch("Nowhere"));
        EXPECT_FALSE(host.launched());
    }
    // Opened after the host's block has ended, so its last lines are not missed. Finding the
    // store's line also shows that the log was working when the store was opened.
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[info] store opened"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("[error] no screen is registered under the name \"Nowhere\""), std::string::npos)
        << text.str();
}

TEST_F(HeadlessHostTest, BadContentIsReportedAndTheRestRegistered) {
    // Breaks off after the key, so it cannot be parsed.
    content.write("Broken.json", "{ \"screen\": ");
    tools::HeadlessHost host(withScreen(content.path()));
    ASSERT_FALSE(host.contentErrors().empty());
    EXPECT_NE(host.contentErrors().front().find("Broken.json"), std::string::npos) << host.contentErrors().front();
    // Splash still launches: one unreadable file does not keep the others from being registered.
    EXPECT_TRUE(host.launch());
}

}  // namespace
