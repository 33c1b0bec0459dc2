// The replays kept in a data folder's replays/: each level's best completed
// run (best_<level>.replay, the shortest time on the level's current
// version), and the last kKeptDrives others (drive_<n>_<level>.replay, n
// counting up).
#pragma once

#include <string>
#include <vector>

#include "replay/replay_file.h"

namespace replay {

constexpr int kKeptDrives = 20;

// "takedown_04", "chase_02", "free_drive".
std::string levelStem(const Header& h);

class ReplayStore {
public:
    explicit ReplayStore(std::string folder) : folder_(std::move(folder)) {}
    const std::string& folder() const { return folder_; }
    // Keeps the drive: as the level's best when it beats the best kept (or
    // that was recorded on another version of the level), and among the last
    // drives. The paths written go to `written`; false, with `error`, when
    // a file could not be written.
    bool keep(const Replay& r, std::vector<std::string>& written, std::string& error);
    // The level's best, or empty when it has none.
    std::string bestOf(const Header& level) const;

private:
    std::string folder_;
};

}  // namespace replay
