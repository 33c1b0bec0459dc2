#include "engine/screen_reader.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "engine/clock.h"
#include "engine/close_names.h"
#include "engine/field_values.h"
#include "engine/json_file.h"
#include "engine/object.h"
#include "engine/scheduler.h"
#include "engine/screens.h"
#include "engine/world.h"
#include "platform/component.h"

namespace engine {
namespace {

using json = ContentJson;
namespace fs = std::filesystem;

std::vector<std::string> fieldNames(const ClassInfo& c) {
    std::vector<std::string> out;
    for (auto& [cls, f] : c.allFields()) out.push_back(f->name);
    return out;
}

class Reader {
public:
    Reader(World& world, std::string file, std::vector<std::string>& errors, std::set<std::string>* usedPrefabs = nullptr)
        : world_(world),
          file_(std::move(file)),
          errors_(errors),
          usedPrefabs_(usedPrefabs),
          values_([this](const DataSite& s, const std::string& what) { error(s, what); }) {
        contentDir_ = fs::path(file_).parent_path().string();
    }

    bool read(std::vector<Object*>& roots) {
        std::size_t before = errors_.size();
        std::string parseError;
        auto doc = readJsonFile(file_, parseError);
        if (!doc) {
            errors_.push_back(parseError);
            return false;
        }
        buildScreen(*doc);
        values_.resolve([this](std::string_view path) { return objectAt(path); }, unreadable_);
        values_.runChanged();
        validate();
        if (errors_.size() != before) {
            world_.destroyObjects(roots_);
            return false;
        }
        roots.insert(roots.end(), roots_.begin(), roots_.end());
        return true;
    }

private:
    struct Built {
        Component* component;
        const ClassInfo* cls;
        std::string object;
    };

    void error(const DataSite& s, const std::string& what) {
        std::string msg = file_ + ": ";
        if (!s.object.empty()) msg += s.object + ": ";
        if (!s.field.empty()) msg += s.field + ": ";
        errors_.push_back(msg + what);
    }
    void fileError(const std::string& what) { errors_.push_back(file_ + ": " + what); }

    // ---------------------------------------------------------- objects

    void buildScreen(const json& doc) {
        if (!doc.is_object()) {
            fileError("expected a screen object { \"screen\": ..., \"objects\": [...] }, got " + describeJson(doc));
            return;
        }
        for (auto& [key, v] : doc.items())
            if (key != "screen" && key != "objects" && key != "templates")
                fileError("unknown key \"" + key + "\"; a screen has screen, objects and templates");
        if (!doc.contains("screen") || !doc["screen"].is_string())
            fileError("\"screen\": expected the screen's name as text, got " +
                      (doc.contains("screen") ? describeJson(doc["screen"]) : std::string("nothing")));
        const json* objects = doc.contains("objects") ? &doc["objects"] : nullptr;
        if (!objects || !objects->is_array()) {
            fileError("\"objects\": expected an array of objects, got " + (objects ? describeJson(*objects) : "nothing"));
        } else {
            std::set<std::string> names;
            for (const json& o : *objects) {
                if (Object* r = buildObject(o, nullptr, "")) {
                    if (!names.insert(r->name()).second)
                        error({r->name(), ""}, "two screen roots share this name, so paths to it are ambiguous");
                    if (r->name() == "Templates")
                        error({r->name(), ""}, "the root name Templates is kept for the screen's templates");
                    roots_.push_back(r);
                }
            }
        }
        if (doc.contains("templates")) {
            const json& t = doc["templates"];
            if (!t.is_array()) {
                fileError("\"templates\": expected an array of objects, got " + describeJson(t));
                return;
            }
            Object* holder = world_.buildObject("Templates", nullptr);
            world_.setBuiltActive(*holder, false);
            roots_.push_back(holder);
            std::set<std::string> names;
            for (const json& o : t)
                if (Object* made = buildObject(o, holder, "Templates"); made && !names.insert(made->name()).second)
                    error({made->path(), ""}, "two templates share this name, so paths to it are ambiguous");
        }
    }

    // The object's own data with its prefab's under it: the prefab gives
    // everything, the referring object overrides name, tag, active and pose,
    // sets fields of the prefab's components of the same type, adds other
    // components and appends children.
    std::optional<json> expandPrefab(const json& o, const std::string& where, std::vector<std::string>& chain) {
        if (!o.contains("prefab")) return o;
        const json& p = o["prefab"];
        if (!p.is_string()) {
            error({where, ""}, "\"prefab\": expected a file path such as \"prefabs/car.json\", got " + describeJson(p));
            return std::nullopt;
        }
        std::string rel = p.get<std::string>();
        fs::path relPath(rel);
        if (relPath.is_absolute() || std::any_of(relPath.begin(), relPath.end(), [](const fs::path& part) { return part == ".."; })) {
            error({where, ""}, "\"prefab\": expected a path inside the content folder, got \"" + rel + "\"");
            return std::nullopt;
        }
        if (std::find(chain.begin(), chain.end(), rel) != chain.end()) {
            error({where, ""}, "prefab " + rel + " includes itself");
            return std::nullopt;
        }
        if (usedPrefabs_) usedPrefabs_->insert(relPath.lexically_normal().generic_string());
        auto it = prefabs_.find(rel);
        if (it == prefabs_.end()) {
            std::string parseError;
            auto doc = readJsonFile((fs::path(contentDir_) / rel).string(), parseError);
            if (!doc) {
                error({where, ""}, "prefab " + parseError);
                return std::nullopt;
            }
            if (!doc->is_object()) {
                error({where, ""}, "prefab " + rel + ": expected one object, got " + describeJson(*doc));
                return std::nullopt;
            }
            it = prefabs_.emplace(rel, std::move(*doc)).first;
        }
        // Kept on the chain: the object's children are inside this prefab too.
        chain.push_back(rel);
        auto base = expandPrefab(it->second, where, chain);
        if (!base) return std::nullopt;
        json merged = *base;
        merged.erase("prefab");
        for (auto& [key, v] : o.items()) {
            if (key == "prefab") continue;
            if (key == "components" && v.is_array() && merged.contains("components") &&
                merged["components"].is_array()) {
                for (const json& c : v) {
                    json* same = nullptr;
                    if (c.is_object() && c.contains("type"))
                        for (json& m : merged["components"])
                            if (m.is_object() && m.value("type", json()) == c["type"]) {
                                same = &m;
                                break;
                            }
                    if (same)
                        for (auto& [f, fv] : c.items()) (*same)[f] = fv;
                    else
                        merged["components"].push_back(c);
                }
            } else if (key == "children" && v.is_array() && merged.contains("children") &&
                       merged["children"].is_array()) {
                for (const json& c : v) merged["children"].push_back(c);
            } else {
                merged[key] = v;
            }
        }
        merged["__prefab"] = rel;
        return merged;
    }

    Object* buildObject(const json& raw, Object* parent, const std::string& parentPath) {
        std::string guess = parentPath.empty() ? "" : parentPath + "/";
        if (!raw.is_object()) {
            error({guess + "?", ""}, "expected an object { \"name\": ... }, got " + describeJson(raw));
            return nullptr;
        }
        std::string name = raw.contains("name") && raw["name"].is_string() ? raw["name"].get<std::string>() : "";
        std::vector<std::string> chain = openPrefabs_;
        auto data = expandPrefab(raw, guess + (name.empty() ? "?" : name), chain);
        if (!data) return nullptr;
        const json& o = *data;
        if (!o.contains("name") || !o["name"].is_string() || o["name"].get<std::string>().empty()) {
            error({guess + "?", ""}, "\"name\": expected the object's name as text, got " +
                                         (o.contains("name") ? describeJson(o["name"]) : std::string("nothing")));
            return nullptr;
        }
        name = o["name"].get<std::string>();
        if (name.find('/') != std::string::npos || name.find(':') != std::string::npos) {
            error({guess + name, ""}, "an object name cannot hold '/' or ':', which separate paths");
            return nullptr;
        }
        std::string path = guess + name;
        std::string where = path;
        if (o.contains("__prefab")) where += " (prefab " + o["__prefab"].get<std::string>() + ")";

        Object* obj = world_.buildObject(name, parent);
        for (auto& [key, v] : o.items()) {
            DataSite s{where, key};
            if (key == "name" || key == "__prefab") {
            } else if (key == "tag") {
                if (v.is_string())
                    obj->setTag(v.get<std::string>());
                else
                    error(s, "expected a tag as text, got " + describeJson(v));
            } else if (key == "active") {
                if (v.is_boolean())
                    world_.setBuiltActive(*obj, v.get<bool>());
                else
                    error(s, "expected true or false, got " + describeJson(v));
            } else if (key == "position" || key == "rotation" || key == "scale") {
                Vector3 p;
                if (!values_.readNumbers(v, 3, &p.x, s, key == "rotation" ? "[pitch, yaw, roll] in degrees" : "[x, y, z]"))
                    continue;
                if (key == "position")
                    obj->setLocalPosition(p);
                else if (key == "rotation")
                    obj->setLocalRotation(Quaternion::euler(p));
                else
                    obj->setLocalScale(p);
            } else if (key == "components" || key == "children") {
                if (!v.is_array()) error(s, "expected an array, got " + describeJson(v));
            } else {
                error({where, ""}, "unknown key \"" + key + "\"" +
                                       didYouMeanOrList(key, {"name", "tag", "active", "position", "rotation", "scale",
                                                        "prefab", "components", "children"},
                                                  "an object has"));
            }
        }
        if (o.contains("components") && o["components"].is_array())
            for (const json& c : o["components"]) buildComponent(c, *obj, where);
        if (o.contains("children") && o["children"].is_array()) {
            std::vector<std::string> outer = std::exchange(openPrefabs_, chain);
            std::set<std::string> names;
            for (const json& c : o["children"])
                if (Object* child = buildObject(c, obj, path))
                    if (!names.insert(child->name()).second)
                        error({path + "/" + child->name(), ""},
                              "two children of " + path + " share this name, so paths to it are ambiguous");
            openPrefabs_ = std::move(outer);
        }
        return obj;
    }

    void buildComponent(const json& c, Object& obj, const std::string& where) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            error({where, ""}, "expected a component { \"type\": \"Image\", ... }, got " + describeJson(c));
            return;
        }
        std::string type = c["type"].get<std::string>();
        const ClassInfo* cls = ClassRegistry::instance().byName(type);
        if (!cls) {
            std::vector<std::string> known;
            for (const ClassInfo* k : ClassRegistry::instance().all())
                if (!k->abstract) known.push_back(k->name);
            unreadable_.insert(&obj);
            error({where, ""}, "unknown component type \"" + type + "\"" + didYouMean(type, known));
            return;
        }
        if (cls->abstract || !cls->create) {
            error({where, ""}, "component type " + type + " is abstract and cannot be placed");
            return;
        }
        Component* comp = obj.attach(cls->create());
        built_.push_back({comp, cls, where});
        for (auto& [key, v] : c.items()) {
            if (key == "type") continue;
            DataSite s{where, type + "." + key};
            if (key == "enabled" && !cls->findField(key)) {
                if (v.is_boolean())
                    comp->runtimeState().enabled = v.get<bool>();
                else
                    error(s, "expected true or false, got " + describeJson(v));
                continue;
            }
            const ClassInfo* declaredIn = nullptr;
            const FieldInfo* f = cls->findField(key, &declaredIn);
            if (!f) {
                error({where, type + "." + key}, "no such field on " + type + didYouMeanOrList(key, fieldNames(*cls), "its fields"));
                continue;
            }
            void* owner = declaredIn->self(*comp);
            values_.read(v, *f->type, f->address(owner), s);
            if (f->changed) values_.noteChanged(f->changed, owner);
        }
    }

    // An object by path from a screen root (the templates under "Templates/").
    Object* objectAt(std::string_view path) const {
        auto slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        for (Object* r : roots_)
            if (r->name() == head) {
                if (slash == std::string_view::npos) return r;
                return static_cast<Object*>(r->find(path.substr(slash + 1)));
            }
        return nullptr;
    }

    void validate() {
        for (const Built& b : built_) {
            std::vector<const ClassInfo*> chain;
            for (const ClassInfo* c = b.cls; c; c = c->base()) chain.insert(chain.begin(), c);
            for (const ClassInfo* c : chain) {
                if (!c->validate) continue;
                DataProblems problems;
                c->validate(*b.component, problems);
                for (const DataProblem& p : problems)
                    error({b.object, b.cls->name + (p.field.empty() ? "" : "." + p.field)}, "expected " + p.expected);
            }
        }
    }

    World& world_;
    std::string file_, contentDir_;
    std::vector<std::string>& errors_;
    std::set<std::string>* usedPrefabs_;
    FieldValues values_;
    std::vector<Object*> roots_;
    std::vector<Built> built_;
    std::map<std::string, json> prefabs_;
    // The prefabs the object being built is inside, so that one holding
    // itself further down is refused instead of built without end.
    std::vector<std::string> openPrefabs_;
    // Objects with a component of an unknown type, already reported: a
    // reference that misses on them would only repeat that error.
    std::set<const Object*> unreadable_;
};

// The screen files of a content folder: its top-level *.json, by file name.
std::vector<fs::path> screenFiles(const std::string& contentDir, std::vector<std::string>& errors) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(contentDir, ec)) {
        errors.push_back(contentDir + ": no such content folder");
        return out;
    }
    for (const auto& e : fs::directory_iterator(contentDir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The "screen" name of each file, or an error for files that cannot name one.
std::vector<std::pair<std::string, std::string>> screensOf(const std::string& contentDir,
                                                           std::vector<std::string>& errors) {
    std::vector<std::pair<std::string, std::string>> out;  // name, path
    std::map<std::string, std::string> seen;
    for (const fs::path& p : screenFiles(contentDir, errors)) {
        std::string file = p.string(), error;
        auto doc = readJsonFile(file, error);
        if (!doc) {
            errors.push_back(error);
            continue;
        }
        if (!doc->is_object() || !doc->contains("screen") || !(*doc)["screen"].is_string()) {
            errors.push_back(file + ": \"screen\": expected the screen's name as text");
            continue;
        }
        std::string name = (*doc)["screen"].get<std::string>();
        if (auto it = seen.find(name); it != seen.end()) {
            errors.push_back(file + ": the screen " + name + " is already defined by " + it->second);
            continue;
        }
        seen[name] = file;
        out.emplace_back(name, file);
    }
    return out;
}

}  // namespace

bool readScreenFile(World& world, const std::string& path, std::vector<Object*>& roots,
                    std::vector<std::string>& errors) {
    Reader reader(world, path, errors);
    return reader.read(roots);
}

bool registerContentScreens(ScreenLoader& loader, const std::string& contentDir, std::vector<std::string>& errors) {
    std::size_t before = errors.size();
    for (auto& [name, file] : screensOf(contentDir, errors)) {
        loader.registerScreen(name, [file = file](World& world, std::vector<Object*>& roots, std::string& error) {
            std::vector<std::string> errs;
            bool ok = readScreenFile(world, file, roots, errs);
            error.clear();
            for (const auto& e : errs) error += (error.empty() ? "" : "\n") + e;
            return ok;
        });
    }
    return errors.size() == before;
}

std::vector<std::string> checkContent(const std::string& contentDir) {
    std::vector<std::string> errors;
    Clock clock;
    TaskScheduler scheduler(clock);
    World world(clock, scheduler);
    std::set<std::string> used;
    for (auto& [name, file] : screensOf(contentDir, errors)) {
        std::vector<Object*> roots;
        if (Reader(world, file, errors, &used).read(roots)) world.destroyObjects(roots);
    }
    // A prefab no screen uses yet is still checked as far as it can be on its
    // own: its references only mean something inside a screen.
    std::error_code ec;
    fs::path prefabs = fs::path(contentDir) / "prefabs";
    std::vector<fs::path> files;
    if (fs::is_directory(prefabs, ec))
        for (const auto& e : fs::recursive_directory_iterator(prefabs, ec))
            if (e.is_regular_file() && e.path().extension() == ".json" &&
                !used.count(e.path().lexically_relative(contentDir).generic_string()))
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::string error;
        auto doc = readJsonFile(f.string(), error);
        if (!doc)
            errors.push_back(error);
        else if (!doc->is_object())
            errors.push_back(f.string() + ": expected one object, got " + describeJson(*doc));
    }
    return errors;
}

}  // namespace engine
