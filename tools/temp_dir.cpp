/*
 * Makes a uniquely named folder on construction, writes files into it on request, and deletes it
 * on destruction.
 */
#include "tools/temp_dir.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tools {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's inside `pattern` itself, hence the writable string; on failure
    // path_ stays empty and the destructor removes nothing.
    if (char* made = mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& text) const {
    fs::path p = fs::path(path_) / relative;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

}  // namespace tools
