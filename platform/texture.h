// A decoded image in memory.
#pragma once

#include <cstdint>
#include <vector>

struct Texture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows from the top
};
