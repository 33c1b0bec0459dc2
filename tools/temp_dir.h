// A folder of its own under the system's temporary folder, removed with everything in it when this goes.
#pragma once

#include <string>

namespace tools {

class TempDir {
public:
    // prefix: the start of the folder's name ("throttle-run" gives throttle-run-XXXXXX).
    explicit TempDir(const std::string& prefix = "throttle");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return path_; }
    // Writes a file under the folder (its folders made as needed); returns its full path.
    std::string write(const std::string& relative, const std::string& text) const;

private:
    std::string path_;
};

}  // namespace tools
