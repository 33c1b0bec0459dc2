/*
 * Files a finished drive under a folder twice over: as a numbered file in a rolling set, and as
 * its level's best when it earns that. The level stem ties the two names together, so a lookup of
 * the best builds the same name that keeping wrote. No state is held between calls; the directory
 * listing is read afresh each time.
 */
#include "replay/replay_store.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace replay {
namespace fs = std::filesystem;

std::string levelStem(const Header& h) {
    if (h.mode != 1 && h.mode != 2) return "free_drive";
    char stem[48];
    std::snprintf(stem, sizeof stem, "%s_%02d", h.mode == 1 ? "takedown" : "chase", h.number);
    return stem;
}

// Tests only that the file exists; its contents, level hash included, are not read.
std::string ReplayStore::bestOf(const Header& level) const {
    const fs::path p = fs::path(folder_) / ("best_" + levelStem(level) + ".replay");
    std::error_code ec;
    return fs::is_regular_file(p, ec) ? p.string() : std::string();
}

bool ReplayStore::keep(const Replay& r, std::vector<std::string>& written, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // The drives kept so far, by their number.
    std::vector<std::pair<long, fs::path>> drives;
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
        const std::string name = e.path().filename().string();
        long n = 0;
        if (name.rfind("drive_", 0) == 0 && e.path().extension() == ".replay" &&
            std::sscanf(name.c_str(), "drive_%ld_", &n) == 1)
            drives.push_back({n, e.path()});
    }
    // Sorted by the parsed number, so the oldest drive is in front and the highest number is last.
    std::sort(drives.begin(), drives.end());
    const long next = drives.empty() ? 1 : drives.back().first + 1;
    char name[96];
    std::snprintf(name, sizeof name, "drive_%06ld_%s.replay", next, levelStem(r.header).c_str());
    const std::string drive = (fs::path(folder_) / name).string();
    if (!writeFile(drive, r, error)) return false;
    written.push_back(drive);
    drives.push_back({next, drive});
    // The new drive has the highest number, so appending kept the order: with 5 to 24 kept, 25
    // makes 21 and 5 is removed.
    while (drives.size() > static_cast<std::size_t>(kKeptDrives)) {
        fs::remove(drives.front().second, ec);
        drives.erase(drives.begin());
    }
    if (r.header.outcome != Outcome::Completed) return true;
    const fs::path best = fs::path(folder_) / ("best_" + levelStem(r.header) + ".replay");
    Replay old;
    std::string unreadable;
    // The comparison is strict, so an equal time keeps the older run; an unreadable best is
    // replaced.
    const bool beaten = !fs::exists(best, ec) || !readFile(best.string(), old, unreadable) ||
                        old.header.levelHash != r.header.levelHash || old.header.outcome != Outcome::Completed ||
                        r.header.seconds < old.header.seconds;
    if (!beaten) return true;
    if (!writeFile(best.string(), r, error)) return false;
    written.push_back(best.string());
    return true;
}

}  // namespace replay
