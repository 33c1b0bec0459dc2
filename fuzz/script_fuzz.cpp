// A scenario script of any bytes: every non-blank line comes back either as
// words or with an error, numbered within the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int previous = 0;
    for (const tools::ScriptLine& line : tools::parseScript(text)) {
        if (line.number <= previous) __builtin_trap();
        if (line.words.empty() == line.error.empty()) __builtin_trap();
        previous = line.number;
    }
    return 0;
}
