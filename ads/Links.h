// One cross-promotion entry: where its image and its target link come from,
// and what has been downloaded so far.
#pragma once

#include <memory>
#include <string>

#include "platform/reflect.h"
#include "platform/texture.h"

struct Links {
    std::string name;                          // a label for content authors
    std::string TextUrl;                       // its response body is the target link
    std::string ImageUrl;                      // the tile's image
    std::string Link;                          // the downloaded target link; empty until it arrives
    std::shared_ptr<const Texture> CpTexture;  // the downloaded image, or none

    static void declare(RecordDecl<Links>& d) {
        d.named("Links")
            .field("name", &Links::name)
            .field("TextUrl", &Links::TextUrl)
            .field("ImageUrl", &Links::ImageUrl)
            .field("Link", &Links::Link);
    }
};
