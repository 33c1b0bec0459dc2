// The models of the content folder, each file read once per process and
// shared by every object that names it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/model.h"

class Component;

namespace engine {

class Object;

class ModelCache {
public:
    // The one cache of the process.
    static ModelCache& instance();

    // A folder that content paths ("models/vehicles/hatchback.glb") are
    // looked up in; folders added first are searched first.
    void addContentDir(const std::string& dir);
    // The model at a content path (or an absolute path), read on first use;
    // null with the reason in `error` when it is missing or broken. A
    // failure is remembered as well, so a missing file is looked for once.
    std::shared_ptr<const Model> get(const std::string& path, std::string& error);
    // Forgets every model and folder (tests).
    void clear();

private:
    struct Entry {
        std::shared_ptr<const Model> model;
        std::string error;
    };
    std::vector<std::string> dirs_;
    std::map<std::string, Entry> entries_;
};

// The model problems of a screen's objects (a ModelRenderer naming a file
// that is missing or broken, or a node its file lacks), one line each in the
// form "FILE: OBJECT: ModelRenderer.model: PROBLEM" for check-content.
void checkModels(const std::vector<Object*>& roots, const std::string& screenFile, std::vector<std::string>& errors);

}  // namespace engine
