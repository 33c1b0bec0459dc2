#include "engine/screen_reader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/clock.h"
#include "engine/object.h"
#include "engine/scheduler.h"
#include "engine/screens.h"
#include "engine/world.h"
#include "platform/component.h"
#include "platform/scene_event.h"

namespace engine {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// ------------------------------------------------------------------ messages

std::string shown(const json& v) {
    if (v.is_null()) return "null";
    if (v.is_object()) return "an object";
    if (v.is_array()) return "an array of " + std::to_string(v.size());
    std::string s = v.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits between two names, a swap of neighbours counting as one.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The known names a misspelt one was probably meant to be, closest first.
std::vector<std::string> closeNames(std::string_view wrong, const std::vector<std::string>& known) {
    std::string w = lower(wrong);
    std::vector<std::pair<std::size_t, std::string>> scored;
    for (const auto& k : known) {
        std::string l = lower(k);
        std::size_t d = editDistance(w, l);
        std::size_t prefix = 0;
        while (prefix < w.size() && prefix < l.size() && w[prefix] == l[prefix]) ++prefix;
        bool close = d <= std::max<std::size_t>(1, w.size() / 3) || (prefix >= 4 && prefix + 2 >= std::min(w.size(), l.size())) ||
                     (w.size() >= 4 && l.find(w) != std::string::npos);
        if (close) scored.emplace_back(d, k);
    }
    std::sort(scored.begin(), scored.end());
    std::vector<std::string> out;
    for (auto& [d, k] : scored)
        if (out.size() < 5) out.push_back(k);
    return out;
}

std::string suggestion(std::string_view wrong, const std::vector<std::string>& known, const char* listLabel) {
    auto close = closeNames(wrong, known);
    if (!close.empty()) return "; did you mean " + joined(close) + "?";
    if (known.empty()) return "";
    return std::string("; ") + listLabel + ": " + joined(known);
}

std::vector<std::string> fieldNames(const RecordInfo& r) {
    std::vector<std::string> out;
    for (const auto& f : r.fields) out.push_back(f.name);
    return out;
}

std::vector<std::string> fieldNames(const ClassInfo& c) {
    std::vector<std::string> out;
    for (auto& [cls, f] : c.allFields()) out.push_back(f->name);
    return out;
}

std::vector<std::string> methodNames(const ClassInfo& c) {
    std::vector<std::string> out;
    for (const ClassInfo* k = &c; k; k = k->base())
        for (const auto& m : k->methods) out.push_back(m.name);
    return out;
}

const char* argumentShape(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an integer argument";
        case ArgKind::Float: return "a number argument";
        case ArgKind::Bool: return "a true or false argument";
        case ArgKind::Text: return "a text argument";
        case ArgKind::Object: return "an object argument {\"object\": \"path\"}";
    }
    return "an argument";
}

std::string className(std::type_index t) {
    if (t == typeid(Component)) return "Component";
    const ClassInfo* c = ClassRegistry::instance().byType(t);
    return c ? c->name : std::string("component");
}

// "line 3, column 7" of a byte offset into the text.
std::string lineColumn(const std::string& text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Parses a whole file; on failure says where and why.
std::optional<json> parseFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // The parser keeps the last of two equal keys; an author who wrote both
    // meant one of them, so say so instead of guessing.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    auto watch = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) keys.emplace_back();
        if (event == json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        if (event == json::parse_event_t::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second &&
            duplicate.empty())
            duplicate = parsed.get<std::string>();
        return true;
    };
    try {
        json doc = json::parse(text, watch);
        if (!duplicate.empty()) {
            error = path + ": the key \"" + duplicate + "\" is given twice in one object";
            return std::nullopt;
        }
        return doc;
    } catch (const json::parse_error& e) {
        std::string why = e.what();
        auto at = why.find("syntax error");
        if (at != std::string::npos) why = why.substr(at);
        // The parser reports the byte after the one it could not take.
        std::size_t byte = e.byte > 0 ? e.byte - 1 : 0;
        error = path + ": invalid JSON at " + lineColumn(text, byte) + ": " + why;
        return std::nullopt;
    }
}

// ------------------------------------------------------------------ the reader

// Where an error is: the object path (with the prefab it came from) and
// the field within it.
struct Site {
    std::string object;
    std::string field;  // "Type.field[2].name"; empty for the object itself
};

class Reader {
public:
    Reader(World& world, std::string file, std::vector<std::string>& errors)
        : world_(world), file_(std::move(file)), errors_(errors) {
        contentDir_ = fs::path(file_).parent_path().string();
    }

    bool read(std::vector<Object*>& roots) {
        std::size_t before = errors_.size();
        std::string parseError;
        auto doc = parseFile(file_, parseError);
        if (!doc) {
            errors_.push_back(parseError);
            return false;
        }
        buildScreen(*doc);
        resolveReferences();
        resolveCalls();
        for (auto& [fn, owner] : changed_) fn(owner);
        validate();
        if (errors_.size() != before) {
            world_.destroyObjects(roots_);
            return false;
        }
        roots.insert(roots.end(), roots_.begin(), roots_.end());
        return true;
    }

private:
    struct PendingRef {
        void* slot;
        const TypeInfo* type;
        std::string path;
        Site site;
    };
    struct PendingCall {
        SceneEvent* event;
        std::size_t index;  // of the call in the event
        json target;
        std::string method;
        json arg;
        bool dynamic;
        Site site;
    };
    struct Built {
        Component* component;
        const ClassInfo* cls;
        std::string object;
    };

    void error(const Site& s, const std::string& what) {
        std::string msg = file_ + ": ";
        if (!s.object.empty()) msg += s.object + ": ";
        if (!s.field.empty()) msg += s.field + ": ";
        errors_.push_back(msg + what);
    }
    void fileError(const std::string& what) { errors_.push_back(file_ + ": " + what); }

    // ---------------------------------------------------------- objects

    void buildScreen(const json& doc) {
        if (!doc.is_object()) {
            fileError("expected a screen object { \"screen\": ..., \"objects\": [...] }, got " + shown(doc));
            return;
        }
        for (auto& [key, v] : doc.items())
            if (key != "screen" && key != "objects" && key != "templates")
                fileError("unknown key \"" + key + "\"; a screen has screen, objects and templates");
        if (!doc.contains("screen") || !doc["screen"].is_string())
            fileError("\"screen\": expected the screen's name as text, got " +
                      (doc.contains("screen") ? shown(doc["screen"]) : std::string("nothing")));
        const json* objects = doc.contains("objects") ? &doc["objects"] : nullptr;
        if (!objects || !objects->is_array()) {
            fileError("\"objects\": expected an array of objects, got " + (objects ? shown(*objects) : "nothing"));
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
                fileError("\"templates\": expected an array of objects, got " + shown(t));
                return;
            }
            Object* holder = world_.buildObject("Templates", nullptr);
            world_.setBuiltActive(*holder, false);
            roots_.push_back(holder);
            for (const json& o : t) buildObject(o, holder, "Templates");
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
            error({where, ""}, "\"prefab\": expected a file path such as \"prefabs/car.json\", got " + shown(p));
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
        auto it = prefabs_.find(rel);
        if (it == prefabs_.end()) {
            std::string parseError;
            auto doc = parseFile((fs::path(contentDir_) / rel).string(), parseError);
            if (!doc) {
                error({where, ""}, "prefab " + parseError);
                return std::nullopt;
            }
            if (!doc->is_object()) {
                error({where, ""}, "prefab " + rel + ": expected one object, got " + shown(*doc));
                return std::nullopt;
            }
            it = prefabs_.emplace(rel, std::move(*doc)).first;
        }
        chain.push_back(rel);
        auto base = expandPrefab(it->second, where, chain);
        chain.pop_back();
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
            error({guess + "?", ""}, "expected an object { \"name\": ... }, got " + shown(raw));
            return nullptr;
        }
        std::string name = raw.contains("name") && raw["name"].is_string() ? raw["name"].get<std::string>() : "";
        std::vector<std::string> chain;
        auto data = expandPrefab(raw, guess + (name.empty() ? "?" : name), chain);
        if (!data) return nullptr;
        const json& o = *data;
        if (!o.contains("name") || !o["name"].is_string() || o["name"].get<std::string>().empty()) {
            error({guess + "?", ""}, "\"name\": expected the object's name as text, got " +
                                         (o.contains("name") ? shown(o["name"]) : std::string("nothing")));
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
            Site s{where, key};
            if (key == "name" || key == "__prefab") {
            } else if (key == "tag") {
                if (v.is_string())
                    obj->setTag(v.get<std::string>());
                else
                    error(s, "expected a tag as text, got " + shown(v));
            } else if (key == "active") {
                if (v.is_boolean())
                    world_.setBuiltActive(*obj, v.get<bool>());
                else
                    error(s, "expected true or false, got " + shown(v));
            } else if (key == "position" || key == "rotation" || key == "scale") {
                Vector3 p;
                if (!readNumbers(v, 3, &p.x, s, key == "rotation" ? "[pitch, yaw, roll] in degrees" : "[x, y, z]"))
                    continue;
                if (key == "position")
                    obj->setLocalPosition(p);
                else if (key == "rotation")
                    obj->setLocalRotation(Quaternion::euler(p));
                else
                    obj->setLocalScale(p);
            } else if (key == "components" || key == "children") {
                if (!v.is_array()) error(s, "expected an array, got " + shown(v));
            } else {
                error({where, ""}, "unknown key \"" + key + "\"" +
                                       suggestion(key, {"name", "tag", "active", "position", "rotation", "scale",
                                                        "prefab", "components", "children"},
                                                  "an object has"));
            }
        }
        if (o.contains("components") && o["components"].is_array())
            for (const json& c : o["components"]) buildComponent(c, *obj, where);
        if (o.contains("children") && o["children"].is_array()) {
            std::set<std::string> names;
            for (const json& c : o["children"])
                if (Object* child = buildObject(c, obj, path))
                    if (!names.insert(child->name()).second)
                        error({path + "/" + child->name(), ""},
                              "two children of " + path + " share this name, so paths to it are ambiguous");
        }
        return obj;
    }

    void buildComponent(const json& c, Object& obj, const std::string& where) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            error({where, ""}, "expected a component { \"type\": \"Image\", ... }, got " + shown(c));
            return;
        }
        std::string type = c["type"].get<std::string>();
        const ClassInfo* cls = ClassRegistry::instance().byName(type);
        if (!cls) {
            std::vector<std::string> known;
            for (const ClassInfo* k : ClassRegistry::instance().all())
                if (!k->abstract) known.push_back(k->name);
            auto close = closeNames(type, known);
            unreadable_.insert(&obj);
            error({where, ""}, "unknown component type \"" + type + "\"" +
                                   (close.empty() ? std::string() : "; did you mean " + joined(close) + "?"));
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
            Site s{where, type + "." + key};
            if (key == "enabled" && !cls->findField(key)) {
                if (v.is_boolean())
                    comp->runtimeState().enabled = v.get<bool>();
                else
                    error(s, "expected true or false, got " + shown(v));
                continue;
            }
            const ClassInfo* declaredIn = nullptr;
            const FieldInfo* f = cls->findField(key, &declaredIn);
            if (!f) {
                error({where, type + "." + key}, "no such field on " + type + suggestion(key, fieldNames(*cls), "its fields"));
                continue;
            }
            void* owner = declaredIn->self(*comp);
            readValue(v, *f->type, f->address(owner), s);
            if (f->changed) changed_.emplace_back(f->changed, owner);
        }
    }

    // ---------------------------------------------------------- values

    bool readNumbers(const json& v, std::size_t n, float* out, const Site& s, const char* shape) {
        if (!v.is_array() || v.size() != n || !std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); })) {
            error(s, std::string("expected ") + shape + ", got " + shown(v));
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) out[i] = v[i].get<float>();
        return true;
    }

    static bool hexColour(const std::string& t, Color& c) {
        if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
        float parts[4] = {1, 1, 1, 1};
        for (std::size_t i = 1, k = 0; i < t.size(); i += 2, ++k) {
            int v = 0;
            for (std::size_t j = i; j < i + 2; ++j) {
                char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(t[j])));
                int d = ch >= '0' && ch <= '9' ? ch - '0' : (ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1);
                if (d < 0) return false;
                v = v * 16 + d;
            }
            parts[k] = static_cast<float>(v) / 255.0f;
        }
        c = {parts[0], parts[1], parts[2], parts[3]};
        return true;
    }

    void readValue(const json& v, const TypeInfo& t, void* slot, const Site& s) {
        switch (t.kind) {
            case ValueKind::Bool:
                if (v.is_boolean())
                    *static_cast<bool*>(slot) = v.get<bool>();
                else
                    error(s, "expected true or false, got " + shown(v));
                return;
            case ValueKind::Int: {
                bool whole = v.is_number_integer() ||
                             (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>());
                double d = v.is_number() ? v.get<double>() : 0;
                if (!v.is_number() || !whole || d < std::numeric_limits<int>::min() ||
                    d > std::numeric_limits<int>::max())
                    error(s, "expected a whole number (int), got " + shown(v));
                else
                    *static_cast<int*>(slot) = static_cast<int>(d);
                return;
            }
            case ValueKind::Float:
                if (v.is_number())
                    *static_cast<float*>(slot) = v.get<float>();
                else
                    error(s, "expected a number, got " + shown(v));
                return;
            case ValueKind::Text:
                if (v.is_string())
                    *static_cast<std::string*>(slot) = v.get<std::string>();
                else
                    error(s, "expected text in double quotes, got " + shown(v));
                return;
            case ValueKind::Enum: {
                std::vector<std::string> members;
                for (auto& [n, x] : t.enumInfo->members) members.push_back(n);
                std::optional<int> value = v.is_string() ? t.enumInfo->valueOf(v.get<std::string>()) : std::nullopt;
                if (value)
                    t.setEnum(slot, *value);
                else
                    error(s, "expected one of " + joined(members) + ", got " + shown(v));
                return;
            }
            case ValueKind::Vector2:
                readNumbers(v, 2, &static_cast<Vector2*>(slot)->x, s, "[x, y]");
                return;
            case ValueKind::Vector3:
                readNumbers(v, 3, &static_cast<Vector3*>(slot)->x, s, "[x, y, z]");
                return;
            case ValueKind::Quaternion: {
                Vector3 e;
                if (readNumbers(v, 3, &e.x, s, "[pitch, yaw, roll] in degrees"))
                    *static_cast<Quaternion*>(slot) = Quaternion::euler(e);
                return;
            }
            case ValueKind::Color: {
                Color c;
                const char* shape = "a colour: [r, g, b] or [r, g, b, a] from 0 to 1, or \"#RRGGBB\" or \"#RRGGBBAA\"";
                if (v.is_string()) {
                    if (hexColour(v.get<std::string>(), c))
                        *static_cast<Color*>(slot) = c;
                    else
                        error(s, std::string("expected ") + shape + ", got " + shown(v));
                    return;
                }
                float p[4] = {1, 1, 1, 1};
                std::size_t n = v.is_array() ? v.size() : 0;
                bool ok = (n == 3 || n == 4) && std::all_of(v.begin(), v.end(), [](const json& x) {
                              return x.is_number() && x.get<double>() >= 0 && x.get<double>() <= 1;
                          });
                if (!ok) {
                    error(s, std::string("expected ") + shape + ", got " + shown(v));
                    return;
                }
                for (std::size_t i = 0; i < n; ++i) p[i] = v[i].get<float>();
                *static_cast<Color*>(slot) = {p[0], p[1], p[2], p[3]};
                return;
            }
            case ValueKind::ObjectRef:
            case ValueKind::ComponentRef:
                if (v.is_null())
                    t.setRef(slot, nullptr);
                else if (v.is_string())
                    refs_.push_back({slot, &t, v.get<std::string>(), s});
                else
                    error(s, std::string("expected a path such as \"Canvas/Panel\"") +
                                 (t.kind == ValueKind::ComponentRef ? " or \"Canvas/Panel:Text\"" : "") +
                                 ", or null, got " + shown(v));
                return;
            case ValueKind::Record: {
                if (!v.is_object()) {
                    error(s, "expected a " + t.name + " record { \"field\": value, ... }, got " + shown(v));
                    return;
                }
                for (auto& [key, fv] : v.items()) {
                    const FieldInfo* f = t.record->ownField(key);
                    Site fs{s.object, s.field + "." + key};
                    if (!f) {
                        error(fs, "no such field on " + t.name + suggestion(key, fieldNames(*t.record), "its fields"));
                        continue;
                    }
                    readValue(fv, *f->type, f->address(slot), fs);
                    if (f->changed) changed_.emplace_back(f->changed, slot);
                }
                return;
            }
            case ValueKind::List: {
                if (!v.is_array()) {
                    error(s, "expected an array (" + t.name + "), got " + shown(v));
                    return;
                }
                t.resize(slot, v.size());
                for (std::size_t i = 0; i < v.size(); ++i)
                    readValue(v[i], *t.element, t.at(slot, i), {s.object, s.field + "[" + std::to_string(i) + "]"});
                return;
            }
            case ValueKind::Event: {
                auto* event = static_cast<SceneEvent*>(slot);
                event->clear();
                if (!v.is_array()) {
                    error(s, "expected an array of calls [{\"target\": \"Canvas/Menu:Type\", \"method\": \"Name\"}], got " +
                                 shown(v));
                    return;
                }
                for (std::size_t i = 0; i < v.size(); ++i) readCall(v[i], *event, {s.object, s.field + "[" + std::to_string(i) + "]"});
                return;
            }
        }
    }

    void readCall(const json& c, SceneEvent& event, const Site& s) {
        if (!c.is_object()) {
            error(s, "expected a call {\"target\": ..., \"method\": ...}, got " + shown(c));
            return;
        }
        bool ok = true;
        for (auto& [key, v] : c.items())
            if (key != "target" && key != "method" && key != "arg" && key != "dynamic") {
                error(s, "unknown key \"" + key + "\" in a call; a call has target, method, arg and dynamic");
                ok = false;
            }
        if (!c.contains("target") || !c["target"].is_string()) {
            error(s, "\"target\": expected a path such as \"Canvas/Menu:MainMenu\", got " +
                         (c.contains("target") ? shown(c["target"]) : std::string("nothing")));
            ok = false;
        }
        if (!c.contains("method") || !c["method"].is_string()) {
            error(s, "\"method\": expected a method name, got " +
                         (c.contains("method") ? shown(c["method"]) : std::string("nothing")));
            ok = false;
        }
        bool dynamic = false;
        if (c.contains("dynamic")) {
            if (c["dynamic"].is_boolean()) {
                dynamic = c["dynamic"].get<bool>();
            } else {
                error(s, "\"dynamic\": expected true or false, got " + shown(c["dynamic"]));
                ok = false;
            }
        }
        if (!ok) return;
        event.add({});
        calls_.push_back({&event, event.calls().size() - 1, c["target"], c["method"].get<std::string>(),
                          c.contains("arg") ? c["arg"] : json(), dynamic, s});
        if (dynamic && c.contains("arg")) {
            error(s, "a dynamic call takes the invoker's value, so it cannot also give \"arg\"");
            calls_.pop_back();
        }
    }

    // ---------------------------------------------------------- second pass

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

    // Splits "Canvas/Panel:Text" into the object and the named component type.
    Object* split(const std::string& text, std::string& type, const Site& s) {
        std::string path = text;
        type.clear();
        if (auto colon = text.rfind(':'); colon != std::string::npos) {
            path = text.substr(0, colon);
            type = text.substr(colon + 1);
        }
        Object* o = path.empty() ? nullptr : objectAt(path);
        if (!o) {
            error(s, "no object at " + path);
            return nullptr;
        }
        return o;
    }

    // The component `type` names on `o` (or null with an error).
    Component* namedComponent(Object& o, const std::string& type, const std::string& path, const Site& s) {
        const ClassInfo* cls = ClassRegistry::instance().byName(type);
        if (!cls) {
            std::vector<std::string> known;
            for (const ClassInfo* k : ClassRegistry::instance().all()) known.push_back(k->name);
            auto close = closeNames(type, known);
            error(s, "unknown component type \"" + type + "\" in " + path + ":" + type +
                         (close.empty() ? std::string() : "; did you mean " + joined(close) + "?"));
            return nullptr;
        }
        for (int i = 0; i < o.componentCount(); ++i)
            if (cls->isInstance(*o.component(i))) return o.component(i);
        if (!unreadable_.count(&o)) error(s, path + " has no " + type + " component");
        return nullptr;
    }

    void resolveReferences() {
        for (PendingRef& r : refs_) {
            std::string type;
            Object* o = split(r.path, type, r.site);
            if (!o) continue;
            if (r.type->kind == ValueKind::ObjectRef) {
                if (!type.empty())
                    error(r.site, "expected an object path, got the component path \"" + r.path + "\"");
                else
                    r.type->setRef(r.slot, o);
                continue;
            }
            std::string wanted = className(r.type->refType);
            std::string path = r.path.substr(0, r.path.rfind(':') == std::string::npos ? r.path.size() : r.path.rfind(':'));
            if (!type.empty()) {
                Component* c = namedComponent(*o, type, path, r.site);
                if (c && !r.type->setRef(r.slot, c))
                    error(r.site, "expected a " + wanted + ", got " + type + " at " + path);
                continue;
            }
            bool set = false;
            for (int i = 0; i < o->componentCount() && !set; ++i) set = r.type->setRef(r.slot, o->component(i));
            if (!set && !unreadable_.count(o)) error(r.site, path + " has no " + wanted + " component");
        }
    }

    void resolveCalls() {
        for (PendingCall& p : calls_) {
            SceneEvent::Call& call = p.event->mutableCalls()[p.index];
            std::string type;
            std::string text = p.target.get<std::string>();
            Object* o = split(text, type, p.site);
            if (!o) continue;
            std::string path = type.empty() ? text : text.substr(0, text.rfind(':'));
            Component* target = nullptr;
            const MethodInfo* m = nullptr;
            if (!type.empty()) {
                target = namedComponent(*o, type, path, p.site);
                if (!target) continue;
                const ClassInfo* cls = ClassRegistry::instance().of(*target);
                m = cls ? cls->findMethod(p.method) : nullptr;
                if (!m) {
                    error(p.site, text + " has no method \"" + p.method + "\"" +
                                      (cls ? suggestion(p.method, methodNames(*cls), "its methods") : ""));
                    continue;
                }
            } else {
                std::vector<std::string> all;
                for (int i = 0; i < o->componentCount() && !m; ++i) {
                    const ClassInfo* cls = ClassRegistry::instance().of(*o->component(i));
                    if (!cls) continue;
                    if ((m = cls->findMethod(p.method))) target = o->component(i);
                    for (auto& n : methodNames(*cls)) all.push_back(n);
                }
                if (!m && unreadable_.count(o)) continue;
                if (!m) {
                    error(p.site, "no component at " + path + " has a method \"" + p.method + "\"" +
                                      suggestion(p.method, all, "their methods"));
                    continue;
                }
            }
            call.target = target;
            call.method = p.method;
            call.dynamic = p.dynamic;
            std::string callee = ClassRegistry::instance().of(*target)->name + "." + p.method;
            ArgKind wants = m->isTask ? ArgKind::None : m->arg;
            if (p.dynamic) {
                if (wants == ArgKind::None) error(p.site, callee + " takes no argument, so it cannot be dynamic");
                continue;
            }
            std::optional<CallArg> arg = readArg(p.arg, wants, p.site, callee);
            if (arg) call.arg = *arg;
        }
    }

    std::optional<CallArg> readArg(const json& a, ArgKind wants, const Site& s, const std::string& callee) {
        auto wrong = [&] {
            error(s, callee + " takes " + argumentShape(wants) + ", got " + (a.is_null() ? std::string("none") : shown(a)));
            return std::nullopt;
        };
        switch (wants) {
            case ArgKind::None:
                if (!a.is_null()) return wrong();
                return CallArg::none();
            case ArgKind::Int:
                if (a.is_number_integer() || (a.is_number_float() && std::floor(a.get<double>()) == a.get<double>()))
                    return CallArg::ofInt(static_cast<int>(a.get<double>()));
                return wrong();
            case ArgKind::Float:
                if (a.is_number()) return CallArg::ofFloat(a.get<float>());
                return wrong();
            case ArgKind::Bool:
                if (a.is_boolean()) return CallArg::ofBool(a.get<bool>());
                return wrong();
            case ArgKind::Text:
                if (a.is_string()) return CallArg::ofText(a.get<std::string>());
                return wrong();
            case ArgKind::Object: {
                if (a.is_object() && a.size() == 1 && a.contains("object") && a["object"].is_null())
                    return CallArg::ofObject(nullptr);
                if (!a.is_object() || a.size() != 1 || !a.contains("object") || !a["object"].is_string()) return wrong();
                std::string type;
                Object* o = split(a["object"].get<std::string>(), type, s);
                if (!o) return std::nullopt;
                return CallArg::ofObject(o);
            }
        }
        return std::nullopt;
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
    std::vector<Object*> roots_;
    std::vector<PendingRef> refs_;
    std::vector<PendingCall> calls_;
    std::vector<Built> built_;
    std::vector<std::pair<std::function<void(void*)>, void*>> changed_;
    std::map<std::string, json> prefabs_;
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
        auto doc = parseFile(file, error);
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
    for (auto& [name, file] : screensOf(contentDir, errors)) {
        std::vector<Object*> roots;
        if (readScreenFile(world, file, roots, errors)) world.destroyObjects(roots);
    }
    return errors;
}

}  // namespace engine
