// `throttle play --watch`: an edited screen file is shown without a restart.
// The watch looks at the modification times of the content folders' screen
// files and prefabs and of the models read so far; when the file of the
// screen shown (or a prefab, or a model) changes, that screen is loaded
// again from the file, over the same save store. An
// edit that does not read leaves the screen shown standing and logs why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tools {

class HeadlessHost;

class ContentWatch {
public:
    // Seconds between two looks at the files.
    static constexpr double kInterval = 0.5;

    // Remembers the files of `contentDirs` as they are now; edits from here on count.
    ContentWatch(HeadlessHost& host, std::vector<std::string> contentDirs);

    // Call between frames with the real seconds since the last call: looks at the files every kInterval.
    void frame(double seconds);
    // Looks at the files now; true when the screen shown was loaded again.
    bool check();

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    // Every watched file of the folders with its stamp now.
    std::map<std::string, Stamp> look() const;
    // The screen a screen file defines, as far as it can be read; else the one it defined before.
    std::string screenOf(const std::string& file);
    bool reload(const std::string& screen, const std::string& file);

    HeadlessHost& host_;
    std::vector<std::string> dirs_;
    std::map<std::string, Stamp> seen_;
    std::map<std::string, std::string> screens_;  // screen file -> the screen it defined when last read
    double sinceLook_ = 0;
};

}  // namespace tools
