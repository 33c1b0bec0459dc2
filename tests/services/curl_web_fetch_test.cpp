// The web fetch against a real HTTP server on 127.0.0.1, started here.
#include <gtest/gtest.h>
#include <httplib.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "services/curl_web_fetch.h"
#include "services/log.h"

namespace {

// Encodes a w by h RGBA picture as PNG. Byte i of the pixels is i * 7 cut to eight bits, so a
// decoded byte tells where it came from: byte 1 is 7, byte 23 is 161, and byte 37 wraps from 259
// to 3.
std::string png(int w, int h) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 7);
    std::string out;
    // The callback captures nothing and finds the string through ctx. The last argument is the row
    // stride in bytes: rows lie end to end without padding.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

// One server thread serves a whole suite. gtest runs the static set-up per suite, so it runs again
// for the parameterised suite derived from this class, and the statics are then assigned anew.
class WebFetchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new httplib::Server();
        auto& s = *server;
        s.Get("/text", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        // 65536 bytes, exactly the default text cap; /over sends one byte more, so the pair pins
        // the cap from both sides.
        s.Get("/exact", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(64 * 1024, 'a'), "text/plain");
        });
        s.Get("/over", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(64 * 1024 + 1, 'a'), "text/plain");
        });
        s.Get("/image", [](const httplib::Request&, httplib::Response& r) { r.set_content(png(3, 2), "image/png"); });
        // One pixel past the 4096 px limit, which /square meets exactly. A height of 1 keeps both
        // bodies small.
        s.Get("/wide", [](const httplib::Request&, httplib::Response& r) { r.set_content(png(4097, 1), "image/png"); });
        s.Get("/square",
              [](const httplib::Request&, httplib::Response& r) { r.set_content(png(4096, 1), "image/png"); });
        s.Get("/notimage",
              [](const httplib::Request&, httplib::Response& r) { r.set_content("<html>sorry</html>", "text/html"); });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
            r.status = 404;
            r.set_content("not here", "text/plain");
        });
        // Redirects n times and then answers: /hop/3 goes through 2 and 1 to 0.
        s.Get(R"(/hop/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
            int n = std::stoi(q.matches[1]);
            if (n == 0)
                r.set_content("arrived", "text/plain");
            else
                r.set_redirect("/hop/" + std::to_string(n - 1));
        });
        s.Get("/to-file",
              [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/hostname"); });
        // The sleep must stay above the 1400 ms that ASlowServerTimesOut allows, and long enough
        // for a request to be still open when its service is destroyed.
        s.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            r.set_content("late", "text/plain");
        });
        // Binding comes before the thread starts, so port is known before a test builds an
        // address, and the system picks a free one. The loop below holds the tests back until the
        // server runs.
        port = s.bind_to_any_port("127.0.0.1");
        thread = new std::thread([] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static void TearDownTestSuite() {
        // stop() makes listen_after_bind() return; without it join() would not come back. The
        // server is deleted last because the thread uses it until it ends.
        server->stop();
        thread->join();
        delete thread;
        delete server;
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Polls as the runtime does, once a "frame", until the request is done.
    static void waitFor(services_impl::CurlWebFetch& web, const std::shared_ptr<WebRequest>& r, int maxFrames = 600) {
        // 600 rounds of 5 ms give a request about 3 s. When they run out the helper returns
        // silently, so isDone() has to be checked afterwards.
        for (int i = 0; i < maxFrames && !r->isDone(); ++i) {
            web.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    static httplib::Server* server;
    static std::thread* thread;
    static int port;
};
httplib::Server* WebFetchTest::server = nullptr;
std::thread* WebFetchTest::thread = nullptr;
int WebFetchTest::port = 0;

TEST_F(WebFetchTest, ATextBodyArrivesOverPollsWithoutBlocking) {
    services_impl::CurlWebFetch web;
    auto r = web.getText(url("/text"));
    EXPECT_FALSE(r->isDone()) << "nothing happens until the runtime polls";
    waitFor(web, r);
    ASSERT_TRUE(r->isDone());
    EXPECT_FALSE(r->networkError()) << r->error();
    EXPECT_EQ(r->text(), "hello");
    EXPECT_EQ(web.pending(), 0u);
}

struct FetchCase {
    const char* name;
    const char* path;
    bool image;
    bool ok;
    const char* errorHas;  // part of the error text when it fails
};
class WebFetchCaseTest : public WebFetchTest, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(WebFetchCaseTest, CapsStatusesRedirectsAndDecoding) {
    const FetchCase& c = GetParam();
    services_impl::Log log;
    services_impl::CurlWebFetch web({}, &log);
    auto r = c.image ? web.getImage(url(c.path)) : web.getText(url(c.path));
    waitFor(web, r);
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(!r->networkError(), c.ok) << r->error();
    // Every failure, of an image too, is one error line with the address and the reason.
    if (c.ok) {
        EXPECT_TRUE(log.lines().empty());
    } else {
        ASSERT_EQ(log.lines().size(), 1u);
        // The line has to name the address that was asked for, not one a redirect led to, as in
        // the /hop/9 case.
        EXPECT_NE(log.lines()[0].text.find(url(c.path)), std::string::npos) << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find(r->error()), std::string::npos) << log.lines()[0].text;
    }
    if (!c.ok) {
        EXPECT_NE(r->error().find(c.errorHas), std::string::npos) << r->error();
        // A failure leaves no partial result, even where a body came with it, such as the text
        // sent with the 404.
        EXPECT_TRUE(r->text().empty());
        EXPECT_FALSE(r->texture());
    }
}

// Neighbouring cases mark the limits: 65536 bytes pass and 65537 fail, 4096 px pass and 4097 fail,
// three redirects pass and nine fail. The lambda makes name part of the test's name, so it must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebFetchCaseTest,
    ::testing::Values(FetchCase{"TextAtItsCap", "/exact", false, true, ""},
                      FetchCase{"TextOverItsCap", "/over", false, false, "over its cap of 65536 bytes"},
                      FetchCase{"HttpErrorStatus", "/missing", false, false, "HTTP status 404"},
                      FetchCase{"ThreeRedirects", "/hop/3", false, true, ""},
                      FetchCase{"TooManyRedirects", "/hop/9", false, false, "redirect"},
                      FetchCase{"RedirectToAnotherScheme", "/to-file", false, false, ""},
                      FetchCase{"Image4096Wide", "/square", true, true, ""},
                      FetchCase{"ImageOver4096Wide", "/wide", true, false, "4097 x 1 px, over 4096 px"},
                      FetchCase{"BodyThatIsNoImage", "/notimage", true, false, "not an image"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebFetchTest, AnImageIsDecodedToRgbaRowsFromTheTop) {
    services_impl::CurlWebFetch web;
    auto r = web.getImage(url("/image"));
    waitFor(web, r);
    ASSERT_FALSE(r->networkError()) << r->error();
    auto t = r->texture();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 3);
    EXPECT_EQ(t->height, 2);
    // 3 x 2 pixels of 4 bytes. Byte 1 is the green of the top left pixel, byte 23 the alpha of the
    // bottom right one. With the rows upside down, byte 1 would come from source byte 13 and read
    // 91.
    ASSERT_EQ(t->rgba.size(), 24u);
    EXPECT_EQ(t->rgba[1], 7);
    EXPECT_EQ(t->rgba[23], static_cast<unsigned char>(23 * 7));
}

TEST_F(WebFetchTest, OnlyHttpAndHttpsAddressesAreFetched) {
    services_impl::Log log;
    services_impl::CurlWebFetch web({}, &log);
    for (const char* u : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "127.0.0.1/text"}) {
        auto r = web.getText(u);
        // The refusal happens inside getText(), before any poll. The last address in the list has
        // no scheme at all.
        EXPECT_TRUE(r->isDone()) << u;
        EXPECT_TRUE(r->networkError()) << u;
        EXPECT_NE(r->error().find("only http and https"), std::string::npos) << u;
    }
    EXPECT_EQ(log.lines().size(), 4u);  // each refusal names its address once
    log.clear();
    // An address the content leaves empty is not a fault: nothing is fetched and nothing is logged.
    for (auto r : {web.getText(""), web.getImage("")}) {
        EXPECT_TRUE(r->isDone());
        EXPECT_TRUE(r->networkError());
    }
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(web.pending(), 0u);
}

TEST_F(WebFetchTest, ASlowServerTimesOut) {
    services_impl::WebLimits limits;
    limits.timeoutMs = 300;
    services_impl::CurlWebFetch web(limits);
    auto start = std::chrono::steady_clock::now();
    auto r = web.getText(url("/slow"));
    waitFor(web, r);
    ASSERT_TRUE(r->isDone());
    EXPECT_TRUE(r->networkError());
    // The server answers after 1500 ms, so finishing under 1400 ms shows that the 300 ms limit
    // ended the request. waitFor() itself would go on for about 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
}

TEST_F(WebFetchTest, ARefusedConnectionIsANetworkError) {
    services_impl::CurlWebFetch web;
    auto r = web.getText("http://127.0.0.1:1/");
    waitFor(web, r);
    ASSERT_TRUE(r->isDone());
    EXPECT_TRUE(r->networkError());
}

TEST_F(WebFetchTest, AnImageOverItsByteCapIsRefused) {
    services_impl::WebLimits limits;
    // Even a PNG without pixel data is over this: 8 bytes of signature, 25 of header chunk and 12
    // of end chunk make 45.
    limits.imageBytes = 40;  // the test image is larger
    services_impl::CurlWebFetch web(limits);
    auto r = web.getImage(url("/image"));
    waitFor(web, r);
    ASSERT_TRUE(r->isDone());
    EXPECT_TRUE(r->networkError());
    EXPECT_NE(r->error().find("over its cap of 40 bytes"), std::string::npos) << r->error();
}

TEST_F(WebFetchTest, RequestsStillOpenWhenTheServiceGoesAreDoneWithAnError) {
    std::shared_ptr<WebRequest> r;
    {
        services_impl::CurlWebFetch web;
        r = web.getText(url("/slow"));
        // One poll sets the request going, and the server is still asleep when web is destroyed at
        // the brace. The destructor has to finish the request, or a holder of r would wait without
        // end.
        web.poll();
    }
    EXPECT_TRUE(r->isDone());
    EXPECT_TRUE(r->networkError());
}

// A TLS server whose certificate no authority signed: the fetch must refuse it.
TEST(WebFetchTlsTest, AnUntrustedCertificateIsRefused) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("throttle-tls-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                       " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl to make a certificate";
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/x", [](const httplib::Request&, httplib::Response& r) { r.set_content("secret", "text/plain"); });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    services_impl::CurlWebFetch web;
    auto r = web.getText("https://127.0.0.1:" + std::to_string(port) + "/x");
    // The same loop as waitFor(), which a plain TEST outside the fixture cannot reach.
    for (int i = 0; i < 600 && !r->isDone(); ++i) {
        web.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Stopping and joining come before the assertions: a failed ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the whole process.
    server.stop();
    t.join();
    fs::remove_all(dir);
    ASSERT_TRUE(r->isDone());
    EXPECT_TRUE(r->networkError());
    // Asks for the reason, so that another failure, such as a refused connection, does not pass
    // for a rejected certificate.
    EXPECT_NE(r->error().find("certificate"), std::string::npos) << r->error();
    EXPECT_TRUE(r->text().empty());
}

}  // namespace
