#include "replay/level_identity.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace replay {
namespace {

// FNV-1a, 64 bits: the identity tells versions of one file apart, it guards against no one.
void mix(std::uint64_t& h, std::string_view bytes) {
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
}

// The prefab paths a screen-data file names, read off its text: the
// identity is taken as each level starts, and a parse of every file would
// cost more than the drive's whole recording.
void prefabsOf(std::string_view text, std::set<std::string>& out) {
    constexpr std::string_view key = "\"prefab\"";
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + key.size())) {
        std::size_t i = at + key.size();
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r')) ++i;
        if (i >= text.size() || text[i] != ':') continue;
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r')) ++i;
        if (i >= text.size() || text[i] != '"') continue;
        const std::size_t end = text.find('"', i + 1);
        if (end == std::string_view::npos) return;
        out.insert(std::string(text.substr(i + 1, end - i - 1)));
    }
}

}  // namespace

std::string levelFileOf(int mode, int number) {
    if ((mode != 1 && mode != 2) || number < 1) return {};
    char name[64];
    std::snprintf(name, sizeof name, "levels/%s_%02d.json", mode == 1 ? "takedown" : "chase", number);
    return name;
}

std::string levelIdentity(const std::string& contentDir, const std::string& levelFile, std::string& error) {
    namespace fs = std::filesystem;
    // Every file the level is made of, by its path from the content folder, each read once.
    std::map<std::string, std::string> files;
    std::set<std::string> pending{levelFile};
    while (!pending.empty()) {
        const std::string rel = *pending.begin();
        pending.erase(pending.begin());
        if (files.count(rel)) continue;
        const fs::path relPath(rel);
        if (relPath.is_absolute() || rel.find("..") != std::string::npos) {
            error = levelFile + " places a prefab outside the content folder: " + rel;
            return {};
        }
        std::ifstream f(fs::path(contentDir) / relPath, std::ios::binary);
        if (!f) {
            error = rel + " cannot be read";
            return {};
        }
        std::ostringstream bytes;
        bytes << f.rdbuf();
        std::set<std::string> inner;
        prefabsOf(bytes.str(), inner);
        for (const std::string& p : inner)
            if (!files.count(p)) pending.insert(p);
        files[rel] = bytes.str();
    }
    std::uint64_t h = 0xcbf29ce484222325ull;
    // In path order, each file's path, a zero byte, its length in decimal, a zero byte and its bytes.
    for (const auto& [path, bytes] : files) {
        mix(h, path);
        mix(h, std::string_view("\0", 1));
        mix(h, std::to_string(bytes.size()));
        mix(h, std::string_view("\0", 1));
        mix(h, bytes);
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

}  // namespace replay
