// stb_image kept private to this file, so another user of it elsewhere
// cannot clash with these symbols.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
// Downloaded bytes reach only the decoder of the format served to the game
// (PNG): under fuzzing a 16-bit PNM body overran a heap buffer inside the
// library, and a JPEG body indexed past a Huffman table.
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <climits>
#include <cstring>

#include "services/curl_web_fetch.h"

namespace services_impl {
namespace {

// A PNG whose chunks each fit in the bytes received. The decoder sizes its
// buffer from the lengths the chunks claim before reading them, so a
// hundred bytes claiming 2 GiB of image data would be allocated in full.
bool pngChunksFit(const std::string& bytes) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) return true;  // not a PNG
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const std::size_t length =
            (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (std::size_t{p[2]} << 8) | p[3];
        if (length > bytes.size() - at - 12) return false;
        if (std::memcmp(p + 4, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return false;  // cut short before its end
}

}  // namespace

std::shared_ptr<const Texture> decodeImage(const std::string& bytes, int maxSide, std::string& why) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        why = "the body is not an image";
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &comp)) {
        why = "the body is not an image";
        return nullptr;
    }
    if (!pngChunksFit(bytes)) {
        why = "the image is cut short";
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        why = "the image is " + std::to_string(w) + " x " + std::to_string(h) + " px, over " + std::to_string(maxSide) +
              " px";
        return nullptr;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
    if (!pixels) {
        why = std::string("the image does not decode: ") + stbi_failure_reason();
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::memcpy(t->rgba.data(), pixels, t->rgba.size());
    stbi_image_free(pixels);
    return t;
}

}  // namespace services_impl
