/*
 * Loads models on demand and keeps each result, good or bad, under the path it was asked for. A
 * first get finds the file through the content folders, stamps it and reads it; later calls answer
 * from the stored entry without touching the disk. refresh compares places and stamps and drops
 * what differs, so the next get loads it again. No lock guards the shared maps.
 */
#include "engine/model_cache.h"

#include <filesystem>

#include "engine/object.h"
#include "engine/render_components.h"

namespace engine {

namespace fs = std::filesystem;

ModelCache& ModelCache::instance() {
    static ModelCache cache;
    return cache;
}

void ModelCache::addContentDir(const std::string& dir) {
    for (const std::string& d : dirs_)
        if (d == dir) return;
    dirs_.push_back(dir);
}

std::string ModelCache::locate(const std::string& path) const {
    if (!fs::path(path).is_relative()) return path;
    std::error_code ec;
    for (const std::string& d : dirs_)
        if (fs::exists(fs::path(d) / path, ec)) return (fs::path(d) / path).lexically_normal().string();
    return {};
}

// A file that cannot be examined gets the default stamp.
ModelCache::Stamp ModelCache::stampOf(const std::string& file) {
    std::error_code ec;
    Stamp s{fs::last_write_time(file, ec), 0};
    if (ec) return {};
    s.size = fs::file_size(file, ec);
    return ec ? Stamp{} : s;
}

std::shared_ptr<const Model> ModelCache::get(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no model file named";
        return nullptr;
    }
    auto it = entries_.find(path);
    if (it == entries_.end()) {
        Entry e;
        e.file = locate(path);
        if (e.file.empty()) {
            e.error =
                "no such file in the content folder" + (dirs_.size() == 1 ? " " + dirs_.front() : std::string("s"));
        } else {
            // Stamped before reading, so a write that lands during the read shows up as a change
            // at the next refresh.
            e.stamp = stampOf(e.file);
            e.model = readModel(e.file, e.error);
        }
        it = entries_.emplace(path, std::move(e)).first;
    }
    error = it->second.error;
    return it->second.model;
}

std::vector<std::string> ModelCache::refresh() {
    std::vector<std::string> changed;
    for (auto it = entries_.begin(); it != entries_.end();) {
        const Entry& e = it->second;
        const std::string file = locate(it->first);
        // A file now found in an earlier folder counts as changed too, even if the old one is
        // untouched.
        if (file == e.file && (file.empty() || stampOf(file) == e.stamp)) {
            ++it;
            continue;
        }
        changed.push_back(it->first);
        // Must come before the erase, which destroys the entry that e refers to.
        if (e.model) retired_.push_back(e.model);
        it = entries_.erase(it);
    }
    return changed;
}

void ModelCache::clear() {
    dirs_.clear();
    entries_.clear();
    retired_.clear();
}

void checkModels(const std::vector<Object*>& roots, const std::string& screenFile, std::vector<std::string>& errors) {
    std::vector<ModelRenderer*> found;
    for (Object* r : roots) r->getComponentsInChildren(found, true);
    for (ModelRenderer* m : found) {
        std::string problem = m->problem();
        if (!problem.empty()) errors.push_back(screenFile + ": " + m->gameObject().path() + ": " + problem);
    }
}

}  // namespace engine
