// A save file of any bytes: the store opens every time (repairing or
// starting over), reads, takes writes and commits them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_input.h"
#include "services/log.h"
#include "services/sqlite_prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const std::string dir = fuzz::scratchDir() + "/store";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fuzz::writeInput(std::string("store/") + services_impl::SqlitePrefs::kFileName, data, size);
    services_impl::Log log;
    {
        auto store = services_impl::SqlitePrefs::open(dir, log);
        store->getInt("coins");
        store->getString("LastClaimed");
        store->setInt("coins", store->getInt("coins") + 1);
        store->endFrame();
        store->flush();
        if (store->path().empty()) return 0;  // ran in memory: nothing to read back
        // Trouble with the file (it could not take the write): the store says so and keeps
        // trying; only what it reports as saved must be there on reopening.
        if (!store->allSaved()) return 0;
    }
    auto again = services_impl::SqlitePrefs::open(dir, log);
    if (!again->hasKey("coins")) __builtin_trap();  // a committed write lost on reopening
    return 0;
}
