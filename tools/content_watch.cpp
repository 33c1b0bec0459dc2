#include "tools/content_watch.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/model_cache.h"
#include "tools/headless_host.h"

namespace tools {
namespace fs = std::filesystem;

namespace {
// Screen files are a folder's top-level *.json; prefabs anything under
// prefabs/, and the level files under levels/ (each a prefab the Gameplay
// screen places).
constexpr const char* kPrefabFolders[] = {"prefabs", "levels"};
bool isPrefab(const fs::path& file) {
    for (const fs::path& part : file)
        for (const char* folder : kPrefabFolders)
            if (part == folder) return true;
    return false;
}
}  // namespace

ContentWatch::ContentWatch(HeadlessHost& host, std::vector<std::string> contentDirs)
    : host_(host), dirs_(std::move(contentDirs)), seen_(look()) {
    for (const auto& [file, stamp] : seen_)
        if (!isPrefab(file)) screens_[file] = screenOf(file);
}

std::map<std::string, ContentWatch::Stamp> ContentWatch::look() const {
    std::map<std::string, Stamp> out;
    auto note = [&out](const fs::directory_entry& e) {
        std::error_code ec;
        if (!e.is_regular_file(ec) || e.path().extension() != ".json") return;
        Stamp s{e.last_write_time(ec), e.file_size(ec)};
        if (!ec) out[e.path().string()] = s;
    };
    for (const std::string& dir : dirs_) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) note(e);
        for (const char* folder : kPrefabFolders)
            if (fs::is_directory(fs::path(dir) / folder, ec))
                for (const auto& e : fs::recursive_directory_iterator(fs::path(dir) / folder, ec)) note(e);
    }
    return out;
}

std::string ContentWatch::screenOf(const std::string& file) {
    std::ifstream in(file);
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object())
        if (auto it = doc.find("screen"); it != doc.end() && it->is_string()) return it->get<std::string>();
    auto known = screens_.find(file);
    return known == screens_.end() ? std::string() : known->second;
}

void ContentWatch::frame(double seconds) {
    sinceLook_ += seconds;
    if (sinceLook_ < kInterval) return;
    sinceLook_ = 0;
    check();
}

bool ContentWatch::check() {
    std::map<std::string, Stamp> now = look();
    const std::string shown = host_.runtime().screens().activeSceneName();
    std::string changed;  // the file that asks for the screen shown again
    for (const auto& [file, stamp] : now) {
        auto before = seen_.find(file);
        if (before != seen_.end() && before->second == stamp) continue;
        if (isPrefab(file)) {
            if (before != seen_.end() && changed.empty()) changed = file;
            continue;
        }
        const std::string screen = screenOf(file);
        if (!screen.empty()) screens_[file] = screen;
        if (before != seen_.end() && screen == shown && !shown.empty()) changed = file;
    }
    seen_ = std::move(now);
    // A model file read again shows in the screen only once its objects are made anew.
    const std::vector<std::string> models = engine::ModelCache::instance().refresh();
    if (changed.empty() && !models.empty() && !shown.empty()) changed = models.front();
    return !changed.empty() && reload(shown, changed);
}

bool ContentWatch::reload(const std::string& screen, const std::string& file) {
    // The loader builds the new screen beside the shown one, so an edit that
    // does not read leaves it standing; the loader logs the one error (file,
    // object, field) and this says no more than that the screen stays.
    if (!host_.runtime().screens().switchTo(screen)) {
        host_.log().info(file + " changed but did not load: the screen " + screen + " stays as it was");
        return false;
    }
    host_.log().info(file + " changed: the screen " + screen + " loaded again");
    return true;
}

}  // namespace tools
