// Image bodies from a server that means harm, as the fuzz target found them:
// each is refused with a reason, cheaply, and a real image still decodes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "services/curl_web_fetch.h"

namespace {

std::string seed(const std::string& name) {
    std::ifstream in(std::string(THROTTLE_SOURCE_DIR) + "/fuzz/corpus/web_body/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str().substr(1);  // the first byte only picks the body kind
}

TEST(HostileImageTest, BodiesThatAreNoWholeImageAreRefusedWithAReason) {
    struct Case {
        const char* seed;
        const char* why;  // empty: decodes
    };
    const Case cases[] = {
        {"image.png.bin", ""},
        {"not_image.bin", "not an image"},
        {"pnm16_overrun.bin", "not an image"},      // a format the game is never served
        {"png_huge_chunk_claim.bin", "cut short"},  // claims 2 GiB of data in a few bytes
        {"jpeg_huffman_overrun.bin", "not an image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const std::string body = seed(c.seed);
        ASSERT_FALSE(body.empty());
        std::string why;
        auto texture = services_impl::decodeImage(body, 4096, why);
        if (*c.why == '\0') {
            ASSERT_TRUE(texture) << why;
            EXPECT_EQ(texture->rgba.size(), static_cast<std::size_t>(texture->width) * texture->height * 4);
        } else {
            EXPECT_FALSE(texture);
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

}  // namespace
