#include "engine/screen_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/clock.h"
#include "engine/close_names.h"
#include "engine/field_values.h"
#include "engine/json_file.h"
#include "engine/model_cache.h"
#include "engine/object.h"
#include "engine/render_components.h"
#include "engine/scheduler.h"
#include "engine/screens.h"
#include "engine/world.h"
#include "platform/component.h"

namespace engine {
namespace {

using json = JsonValue;
namespace fs = std::filesystem;

std::vector<std::string> fieldNames(const ClassInfo& c) {
    std::vector<std::string> out;
    for (auto& [cls, f] : c.allFields()) out.push_back(f->name);
    return out;
}

// Prefab files parsed once per process and shared by every screen that
// uses them, read again when the file was replaced or written to (its
// inode, size, modification or change time differ): the gameplay screen
// names some forty prefabs on every load, and a stat costs less than a read.
std::shared_ptr<const JsonDocument> readPrefabFile(const std::string& path, std::string& error) {
    struct Cached {
        std::array<std::int64_t, 5> stamp;  // the file's inode, its modification and change times
        std::uintmax_t size = 0;
        std::shared_ptr<const JsonDocument> doc;
    };
    static std::mutex lock;
    static std::map<std::string, Cached, std::less<>> files;
    struct stat st {};
    const bool known = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const std::array<std::int64_t, 5> stamp{static_cast<std::int64_t>(st.st_ino), st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                                            st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    std::lock_guard<std::mutex> hold(lock);
    if (!known) {
        files.erase(path);
    } else if (auto it = files.find(path); it != files.end() && it->second.stamp == stamp && it->second.size == size) {
        return it->second.doc;
    }
    auto doc = JsonDocument::readFile(path, error);
    if (!doc) return nullptr;
    auto shared = std::make_shared<const JsonDocument>(std::move(*doc));
    if (known) files[path] = Cached{stamp, size, shared};
    return shared;
}

// A screen or prefab file small enough to read: its size is known from a
// stat before a byte of it is.
bool fitsLimit(const std::string& path, const ScreenLimits& limits, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;  // the reader says what is wrong
    if (static_cast<std::uint64_t>(st.st_size) <= limits.fileBytes) return true;
    error = path + ": the file is " + std::to_string(st.st_size) + " bytes, more than the " +
            std::to_string(limits.fileBytes >> 20) + " MiB a screen or prefab file may be";
    return false;
}

// Hashing for maps keyed by text, looked up with the views the documents hold.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

class Reader {
public:
    Reader(World& world, std::string file, std::vector<std::string>& errors,
           std::set<std::string>* usedPrefabs = nullptr)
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
        if (!fitsLimit(file_, limits_, parseError)) {
            errors_.push_back(parseError);
            return false;
        }
        auto doc = JsonDocument::readFile(file_, parseError);
        if (!doc) {
            errors_.push_back(parseError);
            return false;
        }
        buildScreen(doc->root());
        values_.resolve([this](std::string_view path) { return objectAt(path); }, unreadable_);
        values_.runChanged();
        validate();
        if (errors_.size() != before) {
            world_.destroyObjects(roots_);
            return false;
        }
        spendTextureMemory();
        roots.insert(roots.end(), roots_.begin(), roots_.end());
        return true;
    }

private:
    struct Built {
        Component* component;
        const ClassInfo* cls;
        const std::string* object;  // its site in messages, kept in sites_
    };

    // Each model's renderers learn the screen they are in (named in their
    // error line), and the models whose textures the screen cannot hold any
    // more are refused, in the order the screen names them: the first ones
    // are drawn, the rest are placeholders that say why.
    void spendTextureMemory() {
        std::set<const Model*> counted;
        std::uint64_t spent = 0;
        for (const Built& b : built_) {
            auto* r = dynamic_cast<ModelRenderer*>(b.component);
            if (!r) continue;
            r->screenFile = file_;
            const Model* m = r->loaded();
            if (!m || counted.count(m)) continue;
            if (m->textureBytes() > modelLimits().textureBytes - std::min(spent, modelLimits().textureBytes)) {
                r->refuse("its textures would take the screen past the " +
                          std::to_string(modelLimits().textureBytes >> 20) + " MiB of texture memory a screen may use");
                continue;
            }
            counted.insert(m);
            spent += m->textureBytes();
        }
    }

    void error(const DataSite& s, const std::string& what) {
        std::string msg = file_ + ": ";
        if (!s.object.empty()) msg += s.object + ": ";
        if (!s.field.empty()) msg += s.field + ": ";
        errors_.push_back(msg + what);
    }
    void fileError(const std::string& what) { errors_.push_back(file_ + ": " + what); }

    // ---------------------------------------------------------- objects

    void buildScreen(const json& doc) {
        if (!doc.isObject()) {
            fileError("expected a screen object { \"screen\": ..., \"objects\": [...] }, got " + doc.describe());
            return;
        }
        for (const auto& [key, v] : doc.members())
            if (key != "screen" && key != "objects" && key != "templates")
                fileError("unknown key \"" + std::string(key) + "\"; a screen has screen, objects and templates");
        const json* screen = doc.find("screen");
        if (!screen || !screen->isText())
            fileError("\"screen\": expected the screen's name as text, got " +
                      (screen ? screen->describe() : std::string("nothing")));
        const json* objects = doc.find("objects");
        if (!objects || !objects->isArray()) {
            fileError("\"objects\": expected an array of objects, got " + (objects ? objects->describe() : "nothing"));
        } else {
            std::set<std::string> names;
            for (const json& o : objects->elements()) {
                if (Object* r = buildObject(o, nullptr, "")) {
                    if (!names.insert(r->name()).second)
                        error({r->name(), ""}, "two screen roots share this name, so paths to it are ambiguous");
                    if (r->name() == "Templates")
                        error({r->name(), ""}, "the root name Templates is kept for the screen's templates");
                    roots_.push_back(r);
                }
            }
        }
        if (const json* t = doc.find("templates")) {
            if (!t->isArray()) {
                fileError("\"templates\": expected an array of objects, got " + t->describe());
                return;
            }
            Object* holder = world_.buildObject("Templates", nullptr);
            world_.setBuiltActive(*holder, false);
            roots_.push_back(holder);
            std::set<std::string> names;
            for (const json& o : t->elements())
                if (Object* made = buildObject(o, holder, "Templates"); made && !names.insert(made->name()).second)
                    error({made->path(), ""}, "two templates share this name, so paths to it are ambiguous");
        }
    }

    // The object's own data with its prefab's under it: the prefab gives
    // everything, the referring object overrides name, tag, active and pose,
    // sets fields of the prefab's components of the same type, adds other
    // components, merges a child named like one of the prefab's into it and
    // appends other children.
    //
    // Each prefab is read and expanded once per screen (its prototype); an
    // instance then costs one overlay of its own data. The prefabs entered
    // are appended to `chain`.
    std::optional<json> expandPrefab(const json& o, std::string_view where, std::vector<std::string>& chain) {
        const json* p = o.find("prefab");
        if (!p) return o;
        if (!p->isText()) {
            error({std::string(where), ""},
                  "\"prefab\": expected a file path such as \"prefabs/car.json\", got " + p->describe());
            return std::nullopt;
        }
        const Prototype& proto = prototype(p->text());
        // Listed as used even when broken: check-content reports it here, not twice.
        if (usedPrefabs_) usedPrefabs_->insert(proto.files.begin(), proto.files.end());
        if (!proto.problem.empty()) {
            error({std::string(where), ""}, proto.problem);
            return std::nullopt;
        }
        for (const std::string& entered : proto.chain)
            if (std::find(chain.begin(), chain.end(), entered) != chain.end()) {
                error({std::string(where), ""}, "prefab " + entered + " includes itself");
                return std::nullopt;
            }
        if (chain.size() + proto.chain.size() > static_cast<std::size_t>(limits_.prefabDepth)) {
            error({std::string(where), ""}, "prefabs nested more than " + std::to_string(limits_.prefabDepth) +
                                                " deep (" + std::string(p->text()) + " inside " +
                                                (chain.empty() ? std::string("the screen") : chain.back()) +
                                                "), the most a screen may have");
            return std::nullopt;
        }
        // Kept on the chain: the object's children are inside these prefabs too.
        chain.insert(chain.end(), proto.chain.begin(), proto.chain.end());
        return overlay(proto.base, o);
    }

    // A prefab file read and laid over the prefabs its own object names.
    struct Prototype {
        json base;                       // the object with every prefab under it expanded
        std::vector<std::string> chain;  // this prefab's path, then those its object is made from
        std::vector<std::string> files;  // the same, normalised, for check-content's list of used prefabs
        std::string problem;             // why it cannot be used; empty when it can
        bool reading = false;            // being expanded: meeting it again means it includes itself
    };

    // A field by the name written, with the class that declares it (both null
    // when there is none), found once a class and name: a search walks the
    // class's bases through the registry.
    struct FieldHit {
        const FieldInfo* field = nullptr;
        const ClassInfo* declaredIn = nullptr;
    };
    FieldHit fieldOf(const ClassInfo& cls, std::string_view name) {
        auto& known = fields_[&cls];
        auto it = known.find(name);
        if (it == known.end()) {
            FieldHit hit;
            hit.field = cls.findField(name, &hit.declaredIn);
            it = known.emplace(std::string(name), hit).first;
        }
        return it->second;
    }

    static bool isCollider(const ClassInfo& cls) {
        for (const ClassInfo* c = &cls; c; c = c->base())
            if (c->name == "Collider") return true;
        return false;
    }

    const ClassInfo* classNamed(std::string_view type) {
        auto it = classes_.find(type);
        if (it == classes_.end())
            it = classes_.emplace(std::string(type), ClassRegistry::instance().byName(type)).first;
        return it->second;
    }

    const Prototype& prototype(std::string_view path) {
        // Pieces come in runs of one kind: the last prefab asked for is asked for again.
        if (last_ && path == last_->first && !last_->second.reading) return last_->second;
        auto found = prototypes_.find(path);
        if (found != prototypes_.end()) {
            if (found->second.reading) {
                looping_.problem = "prefab " + std::string(path) + " includes itself";
                return looping_;
            }
            last_ = &*found;
            return found->second;
        }
        // The files each made from the next are read down the chain to one
        // made from none (or one already known), then laid over one another
        // from the bottom up: a loop of its own rather than recursion, however
        // long the chain a file claims.
        struct Step {
            Prototype* proto;
            const json* root = nullptr;  // the file's object; null when it could not be read
        };
        std::vector<Step> steps;
        const Prototype* bottom = nullptr;  // what the last step is made from, when it is made from one
        std::string rel(path);
        for (;;) {
            if (auto known = prototypes_.find(rel); known != prototypes_.end()) {
                if (known->second.reading) {
                    looping_.problem = "prefab " + rel + " includes itself";
                    bottom = &looping_;
                } else {
                    bottom = &known->second;
                }
                break;
            }
            // The map keeps its elements in place as it grows, so each step's pointer stays good.
            Prototype& proto = prototypes_[rel];
            proto.reading = true;
            steps.push_back({&proto});
            if (steps.size() > static_cast<std::size_t>(limits_.prefabDepth)) {
                proto.problem = "prefabs nested more than " + std::to_string(limits_.prefabDepth) + " deep (" + rel +
                                " is one of them), the most a screen may have";
                break;
            }
            const json* root = readPrototype(rel, proto);
            if (!root) break;
            steps.back().root = root;
            const json* inner = root->find("prefab");
            if (!inner) break;
            if (!inner->isText()) {
                proto.problem =
                    "\"prefab\": expected a file path such as \"prefabs/car.json\", got " + inner->describe();
                break;
            }
            rel = std::string(inner->text());
        }
        // Only a step that read its file and names a prefab is laid over the one below it.
        for (std::size_t i = steps.size(); i-- > 0;) {
            Prototype& proto = *steps[i].proto;
            const Prototype* under = i + 1 < steps.size() ? steps[i + 1].proto : bottom;
            const bool madeFromUnder = steps[i].root && proto.problem.empty() && steps[i].root->find("prefab") &&
                                       under && (i + 1 < steps.size() || bottom);
            if (madeFromUnder) {
                proto.files.insert(proto.files.end(), under->files.begin(), under->files.end());
                if (!under->problem.empty()) {
                    proto.problem = under->problem;
                } else {
                    proto.chain.insert(proto.chain.end(), under->chain.begin(), under->chain.end());
                    proto.base = overlay(under->base, *steps[i].root);
                }
            }
            proto.reading = false;
        }
        return *steps.front().proto;
    }

    // One prefab file of a chain read into its prototype: its object, or
    // null with the problem noted.
    const json* readPrototype(const std::string& rel, Prototype& proto) {
        fs::path relPath(rel);
        if (relPath.is_absolute() ||
            std::any_of(relPath.begin(), relPath.end(), [](const fs::path& part) { return part == ".."; })) {
            proto.problem = "\"prefab\": expected a path inside the content folder, got \"" + rel + "\"";
            return nullptr;
        }
        proto.files = {relPath.lexically_normal().generic_string()};
        std::string parseError;
        const std::string prefabFile = (fs::path(contentDir_) / rel).string();
        if (!fitsLimit(prefabFile, limits_, parseError)) {
            proto.problem = "prefab " + parseError;
            return nullptr;
        }
        auto doc = readPrefabFile(prefabFile, parseError);
        if (!doc) {
            proto.problem = "prefab " + parseError;
            return nullptr;
        }
        if (!doc->root().isObject()) {
            proto.problem = "prefab " + rel + ": expected one object, got " + doc->root().describe();
            return nullptr;
        }
        const json& root = documents_.emplace_back(std::move(doc))->root();
        proto.chain = {rel};
        proto.base = root;
        return &root;
    }

    // `over` laid on `base` by the prefab rules above; a "prefab" key of
    // `base` is dropped (it is expanded already), one of `over` too (the
    // caller expands it).
    json overlay(const json& base, const json& over) {
        // Scratch lists live in the merge arena with the results: an instance
        // costs no heap allocation of its own.
        std::pmr::vector<JsonMember> merged(&merges_.resource());
        merged.reserve(base.size() + over.size());
        for (const JsonMember& m : base.members())
            if (m.key != "prefab") merged.push_back(m);
        auto slot = [&merged](std::string_view key) -> JsonMember* {
            for (JsonMember& m : merged)
                if (m.key == key) return &m;
            return nullptr;
        };
        for (const JsonMember& m : over.members()) {
            if (m.key == "prefab") continue;
            JsonMember* mine = slot(m.key);
            if (m.key == "components" && m.value.isArray() && mine && mine->value.isArray()) {
                std::pmr::vector<json> components(mine->value.elements().begin(), mine->value.elements().end(),
                                                  &merges_.resource());
                for (const json& c : m.value.elements()) {
                    const json* type = c.find("type");
                    auto same = std::find_if(components.begin(), components.end(), [&](const json& k) {
                        const json* t = k.find("type");
                        return type && type->isText() && t && t->isText() && t->text() == type->text();
                    });
                    if (same == components.end()) {
                        components.push_back(c);
                        continue;
                    }
                    std::pmr::vector<JsonMember> fields(same->members().begin(), same->members().end(),
                                                        &merges_.resource());
                    for (const JsonMember& f : c.members()) {
                        auto had = std::find_if(fields.begin(), fields.end(),
                                                [&](const JsonMember& x) { return x.key == f.key; });
                        if (had != fields.end())
                            had->value = f.value;
                        else
                            fields.push_back(f);
                    }
                    *same = merges_.object(fields);
                }
                mine->value = merges_.array(components);
            } else if (m.key == "children" && m.value.isArray() && mine && mine->value.isArray()) {
                std::pmr::vector<json> children(mine->value.elements().begin(), mine->value.elements().end(),
                                                &merges_.resource());
                for (const json& c : m.value.elements()) {
                    // Matched by the name written in the prefab: a child that takes
                    // its name from a prefab of its own is only appended to.
                    const json* name = c.isObject() ? c.find("name") : nullptr;
                    auto same = std::find_if(children.begin(), children.end(), [&](const json& k) {
                        const json* n = k.isObject() ? k.find("name") : nullptr;
                        return name && name->isText() && n && n->isText() && n->text() == name->text();
                    });
                    if (same == children.end()) {
                        children.push_back(c);
                        continue;
                    }
                    // The prefab's child keeps its own prefab, expanded under both when it is built.
                    const json* inner = same->find("prefab");
                    json laid = overlay(*same, c);
                    if (inner) {
                        std::pmr::vector<JsonMember> fields(laid.members().begin(), laid.members().end(),
                                                            &merges_.resource());
                        fields.insert(fields.begin(), JsonMember{"prefab", *inner});
                        laid = merges_.object(fields);
                    }
                    *same = laid;
                }
                mine->value = merges_.array(children);
            } else if (mine) {
                mine->value = m.value;
            } else {
                merged.push_back(m);
            }
        }
        return merges_.object(merged);
    }

    // An object and everything under it. The tree is walked with a stack of
    // its own rather than by recursion: prefabs inside prefabs can make it as
    // deep as the data likes, and the C stack must not be what says no.
    Object* buildObject(const json& raw, Object* parent, const std::string& parentPath) {
        std::vector<Open> stack;
        Object* top = buildOne(raw, parent, parentPath, stack);
        while (!stack.empty()) {
            const std::size_t at = stack.size() - 1;
            if (stack[at].next < stack[at].children.size()) {
                const json& c = stack[at].children[stack[at].next++];
                Object* owner = stack[at].object;
                const std::string path = stack[at].path;
                if (Object* child = buildOne(c, owner, path, stack))
                    stack[at].names.emplace_back(child->name(), stack[at].names.size());
                continue;
            }
            closeChildren(stack[at]);
            openPrefabs_.resize(stack[at].openPrefabs);
            stack.pop_back();
        }
        return top;
    }

    // An object whose children are being built.
    struct Open {
        Object* object;
        std::string path;
        std::span<const json> children;
        std::size_t next = 0;
        std::size_t openPrefabs;  // the prefabs open outside it, restored when it is done
        // The children's own names (which outlive this) in build order, sorted
        // once to find a name given twice: a set would allocate per child.
        std::vector<std::pair<std::string_view, std::size_t>> names;
    };

    void closeChildren(Open& open) {
        auto& names = open.names;
        std::sort(names.begin(), names.end());
        std::vector<std::pair<std::size_t, std::string_view>> repeated;
        for (std::size_t i = 1; i < names.size(); ++i)
            if (names[i].first == names[i - 1].first) repeated.emplace_back(names[i].second, names[i].first);
        std::sort(repeated.begin(), repeated.end());
        for (const auto& [at, name] : repeated)
            error({open.path + "/" + std::string(name), ""},
                  "two children of " + open.path + " share this name, so paths to it are ambiguous");
    }

    // One object with its components; its children, if any, are left on `stack` to build.
    Object* buildOne(const json& raw, Object* parent, const std::string& parentPath, std::vector<Open>& stack) {
        // The parent's path and a slash, then this object's name.
        std::string path = parentPath.empty() ? "" : parentPath + "/";
        if (!raw.isObject()) {
            error({path + "?", ""}, "expected an object { \"name\": ... }, got " + raw.describe());
            return nullptr;
        }
        // Past a cap the screen is refused already: the rest is not worth building.
        if (overCap_) return nullptr;
        if (objects_ >= limits_.objects) {
            overCap_ = true;
            fileError("more than " + std::to_string(limits_.objects) +
                      " objects (with those of its prefabs), the most a screen may have");
            return nullptr;
        }
        if (stack.size() + 1 > limits_.objectDepth) {
            error({path + "?", ""}, "objects nested more than " + std::to_string(limits_.objectDepth) +
                                        " deep (with those of its prefabs), the most a screen may have");
            return nullptr;
        }
        const json* given = raw.find("name");
        const std::string_view written = given && given->isText() ? given->text() : "";
        // The prefabs this object is made from stay open while its children are built.
        const std::size_t openBefore = openPrefabs_.size();
        struct Close {
            std::vector<std::string>& open;
            std::size_t size;
            bool keep = false;
            ~Close() {
                if (!keep) open.resize(size);
            }
        } close{openPrefabs_, openBefore};
        const json* from = raw.find("prefab");
        auto data = from ? expandPrefab(raw, path + std::string(written.empty() ? "?" : written), openPrefabs_)
                         : std::optional<json>(raw);
        if (!data) return nullptr;
        const json& o = *data;
        const json* named = o.find("name");
        if (!named || !named->isText() || named->text().empty()) {
            error({path + "?", ""}, "\"name\": expected the object's name as text, got " +
                                        (named ? named->describe() : std::string("nothing")));
            return nullptr;
        }
        const std::string_view name = named->text();
        if (name.find('/') != std::string_view::npos || name.find(':') != std::string_view::npos) {
            error({path + std::string(name), ""}, "an object name cannot hold '/' or ':', which separate paths");
            return nullptr;
        }
        path += name;
        // Messages name the prefab an object came from; `raw` is the object as the author wrote it.
        // Kept for the components' messages, which may come once the whole screen is read.
        const std::string& where =
            sites_.emplace_back(from && from->isText() ? path + " (prefab " + std::string(from->text()) + ")" : path);

        Object* obj = world_.buildObject(std::string(name), parent);
        const json* components = nullptr;
        const json* children = nullptr;
        // The site of a message is made only when there is one to give: an
        // object's keys are read a few thousand times a load.
        for (const auto& [key, v] : o.members()) {
            if (key == "name") continue;
            auto site = [&where, key = key] { return DataSite{where, std::string(key)}; };
            if (key == "tag") {
                if (v.isText())
                    obj->setTag(std::string(v.text()));
                else
                    error(site(), "expected a tag as text, got " + v.describe());
            } else if (key == "active") {
                if (v.isBool())
                    world_.setBuiltActive(*obj, v.boolean());
                else
                    error(site(), "expected true or false, got " + v.describe());
            } else if (key == "position" || key == "rotation" || key == "scale") {
                Vector3 p;
                if (!values_.readNumbers(v, 3, &p.x, site(),
                                         key == "rotation" ? "[pitch, yaw, roll] in degrees" : "[x, y, z]"))
                    continue;
                if (key == "position")
                    obj->setLocalPosition(p);
                else if (key == "rotation")
                    obj->setLocalRotation(Quaternion::euler(p));
                else
                    obj->setLocalScale(p);
            } else if (key == "components" || key == "children") {
                if (!v.isArray())
                    error(site(), "expected an array, got " + v.describe());
                else
                    (key == "components" ? components : children) = &v;
            } else {
                std::string unknown(key);
                error({where, ""}, "unknown key \"" + unknown + "\"" +
                                       didYouMeanOrList(unknown,
                                                        {"name", "tag", "active", "position", "rotation", "scale",
                                                         "prefab", "components", "children"},
                                                        "an object has"));
            }
        }
        if (components)
            for (const json& c : components->elements()) buildComponent(c, *obj, where);
        ++objects_;
        if (children && children->size()) {
            close.keep = true;
            stack.push_back(Open{obj, path, children->elements(), 0, openBefore, {}});
            stack.back().names.reserve(children->size());
        }
        return obj;
    }

    void buildComponent(const json& c, Object& obj, const std::string& where) {
        const json* given = c.find("type");
        if (!given || !given->isText()) {
            error({where, ""}, "expected a component { \"type\": \"Image\", ... }, got " + c.describe());
            return;
        }
        std::string type(given->text());
        const ClassInfo* cls = classNamed(given->text());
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
        if (isCollider(*cls) && ++colliders_ > limits_.colliders) {
            if (!overCap_)
                error({where, ""}, "more than " + std::to_string(limits_.colliders) +
                                       " colliders (with those of its prefabs), the most a screen may have");
            overCap_ = true;
            return;
        }
        Component* comp = obj.attach(cls->create());
        built_.push_back({comp, cls, &where});
        // One site for every field of the component, its field name rewritten in place.
        DataSite s{where, type + "."};
        const std::size_t stem = s.field.size();
        for (const auto& [k, v] : c.members()) {
            if (k == "type") continue;
            std::string_view key = k;
            s.field.resize(stem);
            s.field += key;
            const auto [f, declaredIn] = fieldOf(*cls, key);
            if (key == "enabled" && !f) {
                if (v.isBool())
                    comp->runtimeState().enabled = v.boolean();
                else
                    error(s, "expected true or false, got " + v.describe());
                continue;
            }
            if (!f) {
                error(s,
                      "no such field on " + type + didYouMeanOrList(std::string(key), fieldNames(*cls), "its fields"));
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
        // Each class's checks, base classes first, found once a class.
        std::map<const ClassInfo*, std::vector<const ClassInfo*>> checks;
        for (const Built& b : built_) {
            auto [it, fresh] = checks.try_emplace(b.cls);
            if (fresh)
                for (const ClassInfo* c = b.cls; c; c = c->base())
                    if (c->validate) it->second.insert(it->second.begin(), c);
            for (const ClassInfo* c : it->second) {
                DataProblems problems;
                c->validate(*b.component, problems);
                for (const DataProblem& p : problems)
                    error({*b.object, b.cls->name + (p.field.empty() ? "" : "." + p.field)}, "expected " + p.expected);
            }
        }
    }

    World& world_;
    const ScreenLimits limits_ = screenLimits();
    std::size_t objects_ = 0, colliders_ = 0;
    bool overCap_ = false;  // a cap on objects or colliders was passed
    std::string file_, contentDir_;
    std::vector<std::string>& errors_;
    std::set<std::string>* usedPrefabs_;
    FieldValues values_;
    std::vector<Object*> roots_;
    std::vector<Built> built_;
    std::deque<std::string> sites_;  // each object's site in messages, once for all its components
    // Component classes by the type names written, so the registry is searched once a name.
    TextMap<const ClassInfo*> classes_;
    std::unordered_map<const ClassInfo*, TextMap<FieldHit>> fields_;
    TextMap<Prototype> prototypes_;
    const std::pair<const std::string, Prototype>* last_ = nullptr;  // the prototype found last
    std::vector<std::shared_ptr<const JsonDocument>> documents_;     // the prefab files prototypes point into
    Prototype looping_;  // what a prefab met again while it is being expanded gives
    // Objects merged with their prefabs; they point into the prefab documents too.
    JsonArena merges_;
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
        if (!fitsLimit(file, screenLimits(), error)) {
            errors.push_back(error);
            continue;
        }
        auto doc = JsonDocument::readFile(file, error);
        if (!doc) {
            errors.push_back(error);
            continue;
        }
        const json* screen = doc->root().find("screen");
        if (!screen || !screen->isText()) {
            errors.push_back(file + ": \"screen\": expected the screen's name as text");
            continue;
        }
        std::string name(screen->text());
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

ScreenLimits& screenLimits() {
    static ScreenLimits limits;
    return limits;
}

bool readScreenFile(World& world, const std::string& path, std::vector<Object*>& roots,
                    std::vector<std::string>& errors) {
    Reader reader(world, path, errors);
    return reader.read(roots);
}

bool registerContentScreens(ScreenLoader& loader, const std::string& contentDir, std::vector<std::string>& errors) {
    std::size_t before = errors.size();
    ModelCache::instance().addContentDir(contentDir);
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
    ModelCache::instance().addContentDir(contentDir);
    for (auto& [name, file] : screensOf(contentDir, errors)) {
        std::vector<Object*> roots;
        if (!Reader(world, file, errors, &used).read(roots)) continue;
        // A missing model still lets the game load the screen (it draws a
        // placeholder), but an author wants to see it before shipping.
        checkModels(roots, file, errors);
        world.destroyObjects(roots);
    }
    // A prefab no screen uses yet is still checked as far as it can be on its
    // own: its references only mean something inside a screen.
    // A level file (levels/) is a prefab too, placed by the Gameplay screen.
    std::error_code ec;
    std::vector<fs::path> files;
    for (const char* folder : {"prefabs", "levels"}) {
        const fs::path prefabs = fs::path(contentDir) / folder;
        if (fs::is_directory(prefabs, ec))
            for (const auto& e : fs::recursive_directory_iterator(prefabs, ec))
                if (e.is_regular_file() && e.path().extension() == ".json" &&
                    !used.count(e.path().lexically_relative(contentDir).generic_string()))
                    files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::string error;
        auto doc = JsonDocument::readFile(f.string(), error);
        if (!doc)
            errors.push_back(error);
        else if (!doc->root().isObject())
            errors.push_back(f.string() + ": expected one object, got " + doc->root().describe());
    }
    return errors;
}

}  // namespace engine
