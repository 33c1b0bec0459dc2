#include "replay/level_identity.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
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

void prefabsOf(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "prefab" && it->is_string())
                out.insert(it->get<std::string>());
            else
                prefabsOf(*it, out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) prefabsOf(e, out);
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
        nlohmann::json j = nlohmann::json::parse(bytes.str(), nullptr, false);
        if (j.is_discarded()) {
            error = rel + " is not valid JSON";
            return {};
        }
        std::set<std::string> inner;
        prefabsOf(j, inner);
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
