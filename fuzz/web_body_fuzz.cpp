// A web body of any bytes, as the game receives it: the first byte picks
// an image body (the decoder) or a text body (the ad status number and a
// cross-promotion link, as the ad code reads them).
#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/WebLink.h"
#include "ads/cpManager.h"
#include "services/curl_web_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        std::string why;
        auto texture = services_impl::decodeImage(body, 4096, why);
        if (!texture && why.empty()) __builtin_trap();  // a refusal always says why
        if (texture &&
            (texture->width <= 0 || texture->height <= 0 || texture->width > 4096 || texture->height > 4096 ||
             texture->rgba.size() != static_cast<std::size_t>(texture->width) * texture->height * 4))
            __builtin_trap();
    } else {
        float version = 0;
        readDecimal(body, version);
        const std::string_view link = trimmedLink(body);
        if (link.size() > body.size()) __builtin_trap();
        isWebAddress(link);
    }
    return 0;
}
