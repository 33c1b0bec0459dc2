/*
 * Tests the cross-promotion manager, which downloads an image and a link for each entry, and the
 * tiles that display them. The web service is a fake whose requests stay open until a test answers
 * them, so a test decides the order of arrival and can see what was asked for at each point.
 * Entries and switches are set before start(), and frames() then lets the components notice
 * answers and issue their next requests. Manager and tiles meet in the shared _links entries,
 * where either can store a downloaded image.
 */
#include <gtest/gtest.h>

#include "ads/LoadCp.h"
#include "ads/WebLink.h"
#include "ads/cpManager.h"
#include "tests/support/fixture.h"

namespace {

// A web service the test answers by hand, request by request.
class HandAnsweredWeb final : public WebFetch {
public:
    // The state is public so that a test can complete one particular request itself, when answer()
    // would pick another one.
    class Request final : public WebRequest {
    public:
        bool isDone() const override { return done; }
        bool networkError() const override { return failed; }
        std::string error() const override { return failed ? "scripted failure" : ""; }
        const std::string& text() const override { return body; }
        std::shared_ptr<const Texture> texture() const override { return tex; }
        std::string url;
        bool image = false;
        bool done = false, failed = false;
        std::string body;
        std::shared_ptr<const Texture> tex;
    };

    std::shared_ptr<WebRequest> getText(std::string_view url) override { return add(url, false); }
    std::shared_ptr<WebRequest> getImage(std::string_view url) override { return add(url, true); }
    void poll() override {}

    // Finished requests stay in the list, so positions are stable and count() covers everything
    // asked so far.
    std::vector<std::shared_ptr<Request>> requests;
    // The highest number of image requests open at once. Link requests don't count towards it.
    int mostImagesInFlight = 0;

    // Answers the open request for url: ok with a body (a texture for images), or a failure.
    void answer(const std::string& url, bool ok, const std::string& body = "") {
        // With several open requests for one address, the oldest is answered and the rest stay
        // open.
        for (auto& r : requests)
            if (r->url == url && !r->done) {
                r->done = true;
                r->failed = !ok;
                r->body = ok ? body : "";
                if (ok && r->image) {
                    // One pixel needs four bytes, so this is the smallest texture whose size and
                    // data agree.
                    auto t = std::make_shared<Texture>();
                    t->width = t->height = 1;
                    t->rgba = {1, 2, 3, 255};
                    r->tex = t;
                }
                return;
            }
        // An answer nobody waits for fails the test, so each call to answer() also asserts that
        // the request was made.
        ADD_FAILURE() << "no open request for " << url;
    }
    int count(const std::string& url) const {
        int n = 0;
        for (auto& r : requests) n += r->url == url;
        return n;
    }

private:
    std::shared_ptr<WebRequest> add(std::string_view url, bool image) {
        auto r = std::make_shared<Request>();
        r->url = std::string(url);
        r->image = image;
        requests.push_back(r);
        int open = 0;
        // The new request is already in the list and counts itself, so strictly sequential
        // downloads give a peak of 1.
        for (auto& q : requests) open += q->image && !q->done;
        if (image) mostImagesInFlight = std::max(mostImagesInFlight, open);
        return r;
    }
};

class CrossPromotionTest : public RuntimeTest {
protected:
    HandAnsweredWeb scripted;
    void SetUp() override {
        ProcessState::resetAll();
        Services s = adapters();
        s.web = &scripted;
        rt = std::make_unique<engine::Runtime>(s);
    }
    cpManager* manager(int entries, bool backend = false) {
        auto* m = add<cpManager>(object("CpManager"));
        for (int i = 0; i < entries; ++i) {
            Links l;
            l.name = "game" + std::to_string(i);
            l.TextUrl = "https://promo.example/link" + std::to_string(i);
            l.ImageUrl = "https://promo.example/image" + std::to_string(i);
            m->_links.push_back(l);
        }
        m->isAdBackendCall = backend;
        m->AdsStatusLink = "https://promo.example/ads";
        m->bannerAdLink = "https://promo.example/banner";
        return m;
    }
};

TEST_F(CrossPromotionTest, ImagesAndLinksDownloadOneAtATimeInIndexOrderAndFailuresStayEmpty) {
    auto* m = manager(3);
    start();
    frames(1);
    EXPECT_EQ(scripted.count("https://promo.example/image0"), 1);
    EXPECT_EQ(scripted.count("https://promo.example/image1"), 0);
    scripted.answer("https://promo.example/image0", true);
    // Answered in the same frame as the image, so both must already be open: links don't wait for
    // images.
    scripted.answer("https://promo.example/link0", true, "https://store.example/game0");
    frames(2);
    scripted.answer("https://promo.example/image1", false);
    // A failure must leave the entry empty without holding up the next one, whose requests are
    // answered below.
    scripted.answer("https://promo.example/link1", false);
    frames(2);
    scripted.answer("https://promo.example/image2", true);
    scripted.answer("https://promo.example/link2", true, "https://store.example/game2\n");
    frames(2);
    EXPECT_EQ(scripted.mostImagesInFlight, 1);
    EXPECT_TRUE(m->_links[0].CpTexture);
    EXPECT_FALSE(m->_links[1].CpTexture);
    EXPECT_TRUE(m->_links[2].CpTexture);
    EXPECT_EQ(m->_links[0].Link, "https://store.example/game0");
    EXPECT_EQ(m->_links[1].Link, "");
    EXPECT_EQ(m->_links[2].Link, "https://store.example/game2\n");  // stored unchanged
    EXPECT_TRUE(log.contains("https://store.example/game0"));
    // Three entries with one image and one link each make 6, so a repeated or additional request
    // would show here.
    EXPECT_EQ(scripted.requests.size(), 6u);  // no retry, no status fetch
    EXPECT_TRUE(m->gameObject().persistent());
}

TEST_F(CrossPromotionTest, ASecondManagerDestroysItselfAndFetchesNothing) {
    auto* first = manager(1);
    start();
    frames(1);
    scripted.answer("https://promo.example/image0", true);
    scripted.answer("https://promo.example/link0", true, "https://store.example/a");
    frames(2);
    // Two entries would add four requests if this manager ran. The total must stay at the first
    // one's two.
    auto* second = manager(2);
    start();
    frames(2);
    EXPECT_EQ(cpManager::instance.get(), first);
    EXPECT_EQ(scripted.requests.size(), 2u);
    EXPECT_EQ(first->_links.size(), 1u);
    EXPECT_EQ(first->_links[0].Link, "https://store.example/a");
    EXPECT_EQ(world().findObjectsOfType<cpManager>().size(), 1u);
    (void)second;
}

struct StatusCase {
    const char* name;
    std::string adsBody;
    float adsVersion;  // AdsVersionID afterwards (it starts at 0.5)
    std::string appVersion;
    float versionID;
};
class AdStatusTest : public CrossPromotionTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(AdStatusTest, StatusBodiesAreStoredAndReadAsNumbersWhenTheyAreOnes) {
    const StatusCase& c = GetParam();
    app.setVersion(c.appVersion);
    auto* m = manager(0, true);
    // A start value other than 0 separates a body that was ignored, leaving 0.5, from one that was
    // read as 0.
    m->AdsVersionID = 0.5f;
    start();
    frames(1);
    scripted.answer("https://promo.example/ads", true, c.adsBody);
    // Both status requests must be open together, as no frame runs between the two answers.
    scripted.answer("https://promo.example/banner", true, "off");
    frames(2);
    EXPECT_EQ(m->getAdsStatus, c.adsBody);
    EXPECT_FLOAT_EQ(m->AdsVersionID, c.adsVersion);
    EXPECT_EQ(m->getBannerStatus, "off");
    EXPECT_FLOAT_EQ(m->versionID, c.versionID);
}

// Text and number are kept apart: "2\n" is stored with its newline but read as 2, while "enabled"
// is stored and leaves 0.5 alone. The app version behaves differently when it isn't a number:
// "1.2.3" gives 0.
INSTANTIATE_TEST_SUITE_P(Bodies, AdStatusTest,
                         ::testing::Values(StatusCase{"Number", "3.25", 3.25f, "1.4", 1.4f},
                                           StatusCase{"NumberWithNewline", "2\n", 2.0f, "7", 7.0f},
                                           StatusCase{"NotANumber", "enabled", 0.5f, "1.2.3", 0.0f},
                                           StatusCase{"Empty", "", 0.5f, "v2", 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrossPromotionTest, AFailedStatusFetchStillStoresItsEmptyBody) {
    auto* m = manager(0, true);
    // Without an old value, a fetch that stored nothing would look the same as one that stored an
    // empty body.
    m->getAdsStatus = "old";
    start();
    frames(1);
    scripted.answer("https://promo.example/ads", false);
    frames(2);
    EXPECT_EQ(m->getAdsStatus, "");
}

TEST_F(CrossPromotionTest, WithoutTheBackendSwitchNoStatusIsFetched) {
    app.setVersion("3.5");
    auto* m = manager(0, false);
    start();
    frames(2);
    EXPECT_EQ(scripted.count("https://promo.example/ads"), 0);
    EXPECT_EQ(scripted.count("https://promo.example/banner"), 0);
    // The app version is set to 3.5 but not read, so the switch covers versionID as well as the
    // two fetches.
    EXPECT_EQ(m->versionID, 0.0f);
}

// --- tiles ---

class TileTest : public CrossPromotionTest {
protected:
    // Builds a tile with its button disabled and its child inactive, so a test can see LoadCp turn
    // them on. The pointers below refer to the latest tile built.
    LoadCp* tile(int id) {
        auto* o = object("Tile" + std::to_string(id));
        image = add<RawImage>(o);
        button = add<Button>(o);
        button->interactable = false;
        decoration = object("Frame", o, false);
        auto* t = add<LoadCp>(o);
        t->CpID = id;
        t->YourRawImage = image;
        return t;
    }
    RawImage* image = nullptr;
    Button* button = nullptr;
    engine::Object* decoration = nullptr;
};

TEST_F(TileTest, ATileStaysHiddenUntilItsImageArrivesThenShowsAndTakesTaps) {
    auto* m = manager(1);
    start();
    auto* t = tile(0);
    start();
    frames(1);
    EXPECT_FALSE(image->enabled());
    // The manager and the tile both asked; the tile's answer comes first.
    ASSERT_EQ(scripted.count("https://promo.example/image0"), 2);
    // The manager's image and link requests come first, at 0 and 1. Calling answer() would
    // complete the manager's image request instead, because it is older and has the same address.
    scripted.requests[2]->done = true;  // the tile's image request, answered below by hand
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 1;
    tex->rgba = {9, 9, 9, 255};
    scripted.requests[2]->tex = tex;
    frames(2);
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(image->texture, tex);
    EXPECT_TRUE(button->interactable);
    EXPECT_TRUE(decoration->activeSelf());
    // The tile stores its image in the manager's entry, not just in its own widget.
    EXPECT_EQ(m->_links[0].CpTexture, tex);
    (void)t;
}

TEST_F(TileTest, AnEntryDownloadedBeforeTheTileStartsIsShownAtOnce) {
    auto* m = manager(1);
    start();
    frames(1);
    scripted.answer("https://promo.example/image0", true);
    scripted.answer("https://promo.example/link0", true, "https://store.example/x");
    frames(2);
    // The entry already holds its texture when this tile starts, so the tile must use it and leave
    // the request count at two.
    tile(0);
    start();
    frames(1);
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(image->texture, m->_links[0].CpTexture);
    EXPECT_EQ(scripted.requests.size(), 2u);  // nothing more to fetch
}

struct LinkCase {
    const char* link;
    bool opened;
};
class TileLinkTest : public TileTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(TileLinkTest, OnlyWebAddressesFromTheDownloadAreOpened) {
    auto* m = manager(1);
    start();
    auto* t = tile(0);
    start();
    // Written directly into the entry. The manager's own link request is never answered, so no
    // download replaces it.
    m->_links[0].Link = GetParam().link;
    t->OpenLink();
    EXPECT_TRUE(log.contains(std::string("link is ") + GetParam().link));
    ASSERT_EQ(app.openedUrls().size(), GetParam().opened ? 1u : 0u);
    if (GetParam().opened) {
        // The log above has the link as stored, but the address opened is trimmed: "game\r\n"
        // opens as "game".
        EXPECT_EQ(app.openedUrls()[0], trimmedLink(GetParam().link));
    }
    // An empty link also opens nothing, but this check doesn't require an error line for it.
    if (!GetParam().opened && *GetParam().link) {
        EXPECT_TRUE(log.containsError("not an http or https address"));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, TileLinkTest,
                         ::testing::Values(LinkCase{"https://store.example/game", true},
                                           LinkCase{"HTTP://store.example/game?id=3", true}, LinkCase{"", false},
                                           LinkCase{"javascript:alert(1)", false},
                                           LinkCase{"file:///home/player/.ssh/id_rsa", false},
                                           LinkCase{"market://details?id=x", false}, LinkCase{"https://", false},
                                           LinkCase{"https://store.example/a b", false},
                                           LinkCase{"https://store.example/game\r\n", true}));

TEST_F(TileTest, ATileWithoutAnEntryLogsAndDoesNothing) {
    manager(1);
    start();
    // Only entry 0 exists, so index 4 is out of range both when the tile starts and when it is
    // tapped.
    auto* t = tile(4);
    start();
    frames(1);
    t->OpenLink();
    EXPECT_TRUE(log.containsError("no cross-promotion entry 4"));
    EXPECT_TRUE(app.openedUrls().empty());
}

}  // namespace
