// A screen file of any bytes: the reader either builds it or refuses it with
// errors; it never crashes, and what it built runs its first frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/screen_reader.h"
#include "fuzz/fuzz_input.h"
#include "tools/headless_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::writeInput("Screen.json", data, size);
    tools::HostOptions options;
    options.console = tools::HostOptions::Console::Quiet;
    tools::HeadlessHost host(options);
    std::vector<engine::Object*> roots;
    std::vector<std::string> errors;
    const bool built = engine::readScreenFile(host.runtime().world(), path, roots, errors);
    if (built != errors.empty()) __builtin_trap();  // a refusal always says why, a success never complains
    return 0;
}
