// What the fuzz targets share: fuzzed bytes as a file on disk, for readers
// that only take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A private scratch folder of this process, made on first use.
const std::string& scratchDir();
// Writes the bytes to <scratchDir>/<name> and returns the path.
std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
