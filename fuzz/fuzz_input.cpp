/*
 * Puts fuzzer bytes on disk. The first call makes one folder for the process, later calls reuse
 * it, and a normal exit removes it; a repeated name overwrites the earlier file.
 */
#include "fuzz/fuzz_input.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fuzz {

namespace {
struct Scratch {
    std::string path;
    Scratch() {
        // In memory where there is a tmpfs: the store syncs every commit.
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                               : std::filesystem::temp_directory_path();
        // The process id keeps fuzzers running side by side out of each other's files.
        path = (base / ("throttle-fuzz-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
}  // namespace

const std::string& scratchDir() {
    static const Scratch scratch;
    return scratch.path;
}

std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::string path = scratchDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace fuzz
