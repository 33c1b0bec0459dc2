// The models of the content folder, each file read once per process and
// shared by every object that names it.
#pragma once

#include <filesystem>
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
    // The model at a content path, read on first use (an absolute path, one
    // with "..", or one whose file is a link leading out of the folders is refused);
    // null with the reason in `error` when it is missing or broken. A
    // failure is remembered as well, so a missing file is looked for once.
    std::shared_ptr<const Model> get(const std::string& path, std::string& error);
    // Forgets every model whose file changed since it was read (written
    // again, made or removed), so that the next get reads it anew; returns
    // their paths, as get was given them. A forgotten model stays alive for
    // the run: whatever holds it keeps drawing it, and no later model takes
    // its address (the window keys its uploads by it).
    std::vector<std::string> refresh();
    // Forgets every model and folder (tests).
    void clear();

private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        std::shared_ptr<const Model> model;
        std::string error;
        std::string file;  // where it was found; empty when it was not
        Stamp stamp;
    };
    static bool insideContent(const std::string& path);
    std::string locate(const std::string& path, bool* leadsOut = nullptr) const;
    static Stamp stampOf(const std::string& file);
    std::vector<std::string> dirs_;
    std::map<std::string, Entry> entries_;
    std::vector<std::shared_ptr<const Model>> retired_;
};

// The model problems of a screen's objects (a ModelRenderer naming a file
// that is missing or broken, or a node its file lacks), one line each in the
// form "FILE: OBJECT: ModelRenderer.model: PROBLEM" for check-content.
void checkModels(const std::vector<Object*>& roots, const std::string& screenFile, std::vector<std::string>& errors);

}  // namespace engine
