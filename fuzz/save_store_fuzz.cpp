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
    int coins = 0;
    {
        auto store = services_impl::SqlitePrefs::open(dir, log);
        store->getInt("coins");
        store->getString("LastClaimed");
        coins = store->getInt("coins") + 1;
        store->setInt("coins", coins);
        store->endFrame();
        store->flush();
        if (store->path().empty()) return 0;  // ran in memory: nothing to read back
        // The disk here works, so a file the store kept but cannot save to is
        // a damaged one it failed to set aside: every later save would be lost.
        if (!store->allSaved()) __builtin_trap();
    }
    auto again = services_impl::SqlitePrefs::open(dir, log);
    if (again->getInt("coins", coins - 1) != coins) __builtin_trap();  // a committed write lost on reopening
    return 0;
}
