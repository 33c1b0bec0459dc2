/*
 * Resolves content paths against the registered folders, reads a model on first request and
 * remembers the outcome, failures included. Both get and refresh find files through locate, so a
 * path leads both to the same file. An entry keeps the result beside the stamp of its file, which
 * refresh compares to decide what to drop. Dropped models move to a list that keeps them alive
 * until clear.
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

// A result already remembered, even a failure, is not looked up again when a folder is added;
// refresh does that, since it runs the search anew.
void ModelCache::addContentDir(const std::string& dir) {
    for (const std::string& d : dirs_)
        if (d == dir) return;
    dirs_.push_back(dir);
}

// A content path names a file inside a content folder and nothing else:
// screen data is as moddable as the models, so "/etc/passwd", "../x" or a
// link pointing out of the folder must not reach the reader.
bool ModelCache::insideContent(const std::string& path) {
    const fs::path p(path);
    if (p.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const fs::path& part : p)
        if (part == "..") return false;
    return true;
}

std::string ModelCache::locate(const std::string& path, bool* leadsOut) const {
    if (leadsOut) *leadsOut = false;
    if (!insideContent(path)) return {};
    std::error_code ec;
    for (const std::string& d : dirs_) {
        const fs::path file = fs::path(d) / path;
        if (!fs::exists(file, ec)) continue;
        const fs::path root = fs::canonical(d, ec);
        if (ec) continue;
        const fs::path real = fs::canonical(file, ec);
        if (ec) continue;
        // Compared by path parts once links are resolved: under root /c, /c/m/a.glb gives m/a.glb,
        // while /cc/a.glb gives ../cc/a.glb and is passed over, though its text also starts with
        // /c. A later folder may still supply the file.
        const fs::path rel = real.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..") {  // a link out of the folder
            if (leadsOut) *leadsOut = true;
            continue;
        }
        return file.lexically_normal().string();
    }
    return {};
}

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
        bool leadsOut = false;
        e.file = locate(path, &leadsOut);
        if (!insideContent(path)) {
            e.error = "expected a path inside the content folder such as \"models/world/cone.glb\"";
        } else if (leadsOut && e.file.empty()) {
            e.error = "the file is a link leading out of the content folder";
        } else if (e.file.empty()) {
            e.error =
                "no such file in the content folder" + (dirs_.size() == 1 ? " " + dirs_.front() : std::string("s"));
        } else {
            // Stamped before reading: a write that lands during the read leaves the stored stamp
            // old, so refresh sees a difference and drops the entry.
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
        // A different path counts as a change too, as when the file appears in a folder searched
        // earlier. A path that is still not found stays remembered.
        if (file == e.file && (file.empty() || stampOf(file) == e.stamp)) {
            ++it;
            continue;
        }
        changed.push_back(it->first);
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
        // Asking for the problem resolves the model through the cache, so renderers naming the
        // same path share one read.
        std::string problem = m->problem();
        if (!problem.empty()) errors.push_back(screenFile + ": " + m->gameObject().path() + ": " + problem);
    }
}

}  // namespace engine
