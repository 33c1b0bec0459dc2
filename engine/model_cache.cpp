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

std::shared_ptr<const Model> ModelCache::get(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no model file named";
        return nullptr;
    }
    auto it = entries_.find(path);
    if (it == entries_.end()) {
        Entry e;
        std::string file = path;
        std::error_code ec;
        if (fs::path(path).is_relative()) {
            file.clear();
            for (const std::string& d : dirs_)
                if (fs::exists(fs::path(d) / path, ec)) {
                    file = (fs::path(d) / path).lexically_normal().string();
                    break;
                }
        }
        if (file.empty())
            e.error =
                "no such file in the content folder" + (dirs_.size() == 1 ? " " + dirs_.front() : std::string("s"));
        else
            e.model = readModel(file, e.error);
        it = entries_.emplace(path, std::move(e)).first;
    }
    error = it->second.error;
    return it->second.model;
}

void ModelCache::clear() {
    dirs_.clear();
    entries_.clear();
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
