/*
 * Carries each GET from start() to a finished request. start() refuses an unusable address at
 * once, or adds a transfer to the multi handle and keeps the request in active_. poll() then moves
 * the bytes, which arrive through onBody(), and passes ended transfers to finish(). Text is done
 * there, while an image goes to a worker thread and poll() collects it once decoded. No transfer
 * advances between calls to poll().
 */
#include "services/curl_web_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <mutex>

#include "platform/debug_log.h"

namespace services_impl {

// Shared by the caller and active_, so a caller may drop it early and the transfer still has a
// live target. done_ turns true once, on success or failure; until then text() is empty and
// texture() null.
class CurlWebFetch::Request final : public WebRequest {
public:
    bool isDone() const override { return done_; }
    bool networkError() const override { return failed_; }
    std::string error() const override { return why_; }
    const std::string& text() const override { return text_; }
    std::shared_ptr<const Texture> texture() const override { return texture_; }

    void fail(std::string why) {
        failed_ = true;
        why_ = std::move(why);
        text_.clear();
        done_ = true;
    }

    CURL* easy = nullptr;
    std::string url;
    bool image = false;
    std::size_t cap = 0;
    bool overCap = false;
    bool done_ = false;
    bool failed_ = false;
    std::string why_;
    std::string body;  // received bytes
    std::string text_;
    std::shared_ptr<const Texture> texture_;
    std::future<std::shared_ptr<const Texture>> decoding;
    std::string decodeWhy;
};

namespace {
// libcurl's global set-up must run once before other use, however many fetchers are made.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool webScheme(std::string_view url) {
    auto lower = [](std::string_view s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n && i < s.size(); ++i)
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        return out;
    };
    return lower(url, 7) == "http://" || lower(url, 8) == "https://";
}

// Called by libcurl for each piece of the body. The cap is tested before appending: with a cap of
// 65536 and 65000 bytes held, a piece of 1000 would make 66000, so it is dropped whole and overCap
// records why the transfer ended.
std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* r = static_cast<CurlWebFetch::Request*>(user);
    const std::size_t bytes = size * n;
    if (r->body.size() + bytes > r->cap) {
        r->overCap = true;
        return 0;  // ends the transfer with a write error
    }
    r->body.append(data, bytes);
    return bytes;
}
}  // namespace

CurlWebFetch::CurlWebFetch(WebLimits limits, DebugLog* log) : limits_(limits), log_(log) {
    globalInit();
    multi_ = curl_multi_init();
}

// Easy handles leave the multi handle before it is cleaned up, as libcurl requires. A running
// decode is waited for because its worker writes into the request. Unfinished requests then end as
// failed, so callers still holding one don't wait forever.
CurlWebFetch::~CurlWebFetch() {
    for (auto& r : active_) {
        if (r->easy) {
            curl_multi_remove_handle(static_cast<CURLM*>(multi_), r->easy);
            curl_easy_cleanup(r->easy);
            r->easy = nullptr;
        }
        if (r->decoding.valid()) r->decoding.wait();
        if (!r->done_) r->fail("the web service was shut down");
    }
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlWebFetch::fail(Request& r, std::string why) {
    // The address and the reason come from outside; the log escapes what they hold.
    if (log_) log_->error("web: cannot fetch " + std::string(r.image ? "the image " : "") + r.url + " (" + why + ")");
    r.fail(std::move(why));
}

std::shared_ptr<WebRequest> CurlWebFetch::getText(std::string_view url) { return start(url, false); }
std::shared_ptr<WebRequest> CurlWebFetch::getImage(std::string_view url) { return start(url, true); }

std::size_t CurlWebFetch::pending() const {
    return static_cast<std::size_t>(std::count_if(active_.begin(), active_.end(), [](auto& r) { return !r->done_; }));
}

std::shared_ptr<WebRequest> CurlWebFetch::start(std::string_view url, bool image) {
    auto r = std::make_shared<Request>();
    r->image = image;
    r->url = std::string(url);
    r->cap = image ? limits_.imageBytes : limits_.textBytes;
    if (url.empty()) {
        // An entry whose address the content leaves unset has nothing to
        // fetch: it stays empty, as after a network error, without an error
        // line at every launch.
        r->fail("no address");
        return r;
    }
    if (!webScheme(url)) {
        fail(*r, "only http and https addresses are fetched");
        return r;
    }
    CURL* e = curl_easy_init();
    if (!e || !multi_) {
        fail(*r, "the HTTP client could not start a transfer");
        if (e) curl_easy_cleanup(e);
        return r;
    }
    // A string_view need not end in a null, which the C interface relies on.
    std::string u(url);
    curl_easy_setopt(e, CURLOPT_URL, u.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // The scheme test above sees only the first address, so redirects need their own limit to http
    // and https.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits_.timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // This stops a body whose announced size is over the cap before it is received; onBody()
    // covers a size that was not announced.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->cap));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "throttle/1.0");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        curl_easy_cleanup(e);
        fail(*r, "the HTTP client could not start a transfer");
        return r;
    }
    // Set only once the multi handle has taken the transfer, so a non-null easy always means there
    // is a handle to remove and clean up.
    r->easy = e;
    active_.push_back(r);
    return r;
}

void CurlWebFetch::poll() {
    if (!multi_) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(active_.begin(), active_.end(), [&](auto& r) { return r->easy == m->easy_handle; });
        if (it != active_.end()) finish(*it, static_cast<int>(m->data.result));
    }
    // Images decoded off the main thread are handed over once ready.
    for (auto& r : active_) {
        if (!r->decoding.valid()) continue;
        // A zero wait only asks whether the decode has ended, so the frame is never held up.
        if (r->decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
        r->texture_ = r->decoding.get();
        if (r->texture_)
            r->done_ = true;
        else
            fail(*r, r->decodeWhy);
    }
    // Finished requests are dropped after both loops, which still need active_ unchanged. Callers
    // keep their own share of the result.
    active_.erase(std::remove_if(active_.begin(), active_.end(), [](auto& r) { return r->done_; }), active_.end());
}

void CurlWebFetch::finish(const std::shared_ptr<Request>& r, int result) {
    long status = 0;
    // The status must be read while the handle is still alive, before the clean-up below.
    curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), r->easy);
    curl_easy_cleanup(r->easy);
    r->easy = nullptr;

    const auto code = static_cast<CURLcode>(result);
    // Tested before the general error, because a transfer stopped by onBody() would otherwise be
    // reported as a mere write error.
    if (r->overCap || code == CURLE_FILESIZE_EXCEEDED) {
        fail(*r, "the body is over its cap of " + std::to_string(r->cap) + " bytes");
        return;
    }
    if (code != CURLE_OK) {
        fail(*r, curl_easy_strerror(code));
        return;
    }
    if (status >= 400) {
        fail(*r, "HTTP status " + std::to_string(status));
        return;
    }
    if (!r->image) {
        r->text_ = std::move(r->body);
        r->done_ = true;
        return;
    }
    const int maxSide = limits_.maxImageSide;
    Request* raw = r.get();
    // The worker owns the bytes and a copy of maxSide. It may use the raw pointer because active_
    // keeps the request until done_, which stays false until poll() takes the result. A deferred
    // launch would not do: poll()'s zero wait would never see it ready.
    r->decoding = std::async(std::launch::async, [raw, maxSide, bytes = std::move(r->body)] {
        return decodeImage(bytes, maxSide, raw->decodeWhy);
    });
}

}  // namespace services_impl
