// HTTP GET over libcurl's multi interface. A request never blocks a frame:
// transfers progress when the runtime polls, once per frame, and images are
// decoded off the main thread. Only http and https addresses are fetched,
// TLS certificates and host names are verified, redirects are limited,
// bodies are capped, and every transfer has a time-out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/web_fetch.h"

class DebugLog;

namespace services_impl {

struct WebLimits {
    std::size_t textBytes = 64 * 1024;
    std::size_t imageBytes = 8 * 1024 * 1024;
    int maxImageSide = 4096;  // wider or taller images are refused before decoding
    long timeoutMs = 20000;   // the whole transfer
    long connectTimeoutMs = 10000;
    long maxRedirects = 5;
};

class CurlWebFetch final : public WebFetch {
public:
    // Every failed fetch is logged to `log` with its address and reason (none when null).
    explicit CurlWebFetch(WebLimits limits = {}, DebugLog* log = nullptr);
    ~CurlWebFetch() override;
    CurlWebFetch(const CurlWebFetch&) = delete;
    CurlWebFetch& operator=(const CurlWebFetch&) = delete;

    std::shared_ptr<WebRequest> getText(std::string_view url) override;
    std::shared_ptr<WebRequest> getImage(std::string_view url) override;
    void poll() override;
    // Requests not yet done.
    std::size_t pending() const;

    class Request;

private:
    std::shared_ptr<WebRequest> start(std::string_view url, bool image);
    void finish(const std::shared_ptr<Request>& r, int curlResult);
    void fail(Request& r, std::string why);

    WebLimits limits_;
    DebugLog* log_ = nullptr;
    void* multi_ = nullptr;  // CURLM
    std::vector<std::shared_ptr<Request>> active_;
};

// The image decoder the fetcher uses: RGBA rows from the top; null with
// `why` set when the bytes are not an image or exceed maxSide.
std::shared_ptr<const Texture> decodeImage(const std::string& bytes, int maxSide, std::string& why);

}  // namespace services_impl
