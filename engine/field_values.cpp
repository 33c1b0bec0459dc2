/*
 * Turns parsed JSON into the values of declared fields, in two passes. The first walks each value
 * by its type and writes plain data straight into the field's memory, while references and event
 * calls are queued, because the objects they name may not be built yet. Once the tree stands, the
 * second pass looks up the queued paths and fills in the references and calls. Change callbacks
 * are gathered on the way and run on request. A problem is reported with its place in the data,
 * and reading goes on with the next value. The queues hold raw addresses, so the memory read into
 * must not move or go away before the second pass.
 */
#include "engine/field_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/close_names.h"
#include "engine/json_file.h"
#include "engine/object.h"
#include "platform/component.h"
#include "platform/scene_event.h"

namespace engine {
namespace {

using json = JsonValue;

// Reads "#RRGGBB" or "#RRGGBBAA" in either case, and writes `c` only when every digit is valid.
// The two permitted lengths guarantee that each step of the loop finds a full pair. "#FF8000"
// gives 255, 128 and 0, so 1, about 0.502 and 0, and alpha keeps its initial 1.
bool hexColour(std::string_view t, Color& c) {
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

std::vector<std::string> fieldNames(const RecordInfo& r) {
    std::vector<std::string> out;
    for (const auto& f : r.fields) out.push_back(f.name);
    return out;
}

// Gathers the names for a suggestion from the class and then its bases, nearest first. A name
// declared at two levels appears twice.
std::vector<std::string> methodNames(const ClassInfo& c) {
    std::vector<std::string> out;
    for (const ClassInfo* k = &c; k; k = k->base())
        for (const auto& m : k->methods) out.push_back(m.name);
    return out;
}

// Wording for error messages; the last return covers a value outside the enumerators.
const char* argumentShape(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "an integer argument";
        case ArgKind::Float:
            return "a number argument";
        case ArgKind::Bool:
            return "a true or false argument";
        case ArgKind::Text:
            return "a text argument";
        case ArgKind::Object:
            return "an object argument {\"object\": \"path\"}";
    }
    return "an argument";
}

// Name of a reference's type for error messages. Component itself is answered before the registry
// is asked, and an unregistered type falls back to the plain word "component".
std::string className(std::type_index t) {
    if (t == typeid(Component)) return "Component";
    const ClassInfo* c = ClassRegistry::instance().byType(t);
    return c ? c->name : std::string("component");
}

}  // namespace

// Queues a callback instead of running it, so it can wait until the owner's other fields are
// filled in. `owner` is a raw address and has to stay valid until runChanged.
void FieldValues::noteChanged(std::function<void(void*)> fn, void* owner) {
    changed_.emplace_back(std::move(fn), owner);
}

// The second pass. `unreadable` is kept by address for the lookups below, which withhold "has no
// component" errors for the objects in it. Both queues are emptied at the end, so a later call
// handles just what was read since.
void FieldValues::resolve(const FindObject& find, const std::set<const Object*>& unreadable) {
    find_ = find;
    unreadable_ = &unreadable;
    resolveReferences();
    resolveCalls();
    refs_.clear();
    calls_.clear();
}

// Runs the callbacks in the order noted: a nested record's fields come before the field that holds
// the record, since read notes a field after reading its value. A callback must not cause another
// noteChanged on this object, as that would grow the list during the loop.
void FieldValues::runChanged() {
    for (auto& [fn, owner] : changed_) fn(owner);
    changed_.clear();
}

namespace {
// Screen data sizes, places, masses and times: nothing a level needs comes
// near this, and beyond it a float body or transform is one step from an
// infinity (1e400 reads as one, a mass of 3e38 sends a body to y = -inf).
constexpr double kLargestNumber = 1e7;
// The type is tested first, so number() is asked of numbers alone. Both limits are inclusive.
bool inRange(const json& x) {
    return x.isNumber() && std::isfinite(x.number()) && std::fabs(x.number()) <= kLargestNumber;
}
// Spells out kLargestNumber by hand, so the two have to change together.
const char* kRange = "a number from -10000000 to 10000000";
}  // namespace

// Reads exactly `n` numbers into consecutive floats, all or nothing: each element is checked
// before the first is written. For [1, 2e7, 3] the error names [1], and the target keeps its
// former three values.
bool FieldValues::readNumbers(const json& v, std::size_t n, float* out, const DataSite& s, const char* shape) {
    auto elements = v.elements();
    if (!v.isArray() || v.size() != n ||
        !std::all_of(elements.begin(), elements.end(), [](const json& x) { return x.isNumber(); })) {
        error(s, std::string("expected ") + shape + ", got " + v.describe());
        return false;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!inRange(v[i])) {
            error(s, std::string("expected ") + shape + " with each part " + kRange + ", got " + v[i].describe() +
                         " at [" + std::to_string(i) + "]");
            return false;
        }
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(v[i].number());
    return true;
}

// Writes one value of type `t` at `slot`, calling itself for records and lists. After a mismatch a
// scalar slot keeps the value it had. `s` grows with the depth, as in "field.part[2]", so an error
// points at the exact element.
void FieldValues::read(const json& v, const TypeInfo& t, void* slot, const DataSite& s) {
    switch (t.kind) {
        case ValueKind::Bool:
            if (v.isBool())
                *static_cast<bool*>(slot) = v.boolean();
            else
                error(s, "expected true or false, got " + v.describe());
            return;
        case ValueKind::Int: {
            double d = v.isNumber() ? v.number() : 0;
            // 3.0 counts as whole and 2.5 does not. Infinity equals its own floor, so it passes
            // here and is stopped by the range test, which also has to come before the cast:
            // converting a double that int cannot hold is undefined.
            bool whole = v.isNumber() && std::floor(d) == d;
            if (!whole || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
                error(s, "expected a whole number (int), got " + v.describe());
            else
                *static_cast<int*>(slot) = static_cast<int>(d);
            return;
        }
        case ValueKind::Float:
            if (inRange(v))
                *static_cast<float*>(slot) = static_cast<float>(v.number());
            else
                error(s, std::string("expected ") + (v.isNumber() ? kRange : "a number") + ", got " + v.describe());
            return;
        case ValueKind::Text:
            if (v.isText())
                *static_cast<std::string*>(slot) = std::string(v.text());
            else
                error(s, "expected text in double quotes, got " + v.describe());
            return;
        case ValueKind::Enum: {
            // Collected just for the error message. An enum is given by member name; a number is
            // refused.
            std::vector<std::string> members;
            for (auto& [n, x] : t.enumInfo->members) members.push_back(n);
            std::optional<int> value = v.isText() ? t.enumInfo->valueOf(std::string(v.text())) : std::nullopt;
            if (value)
                t.setEnum(slot, *value);
            else
                error(s, "expected one of " + joinNames(members) + ", got " + v.describe());
            return;
        }
        case ValueKind::Vector2:
            // Passing the address of x relies on the vector's components lying next to each other
            // as floats.
            readNumbers(v, 2, &static_cast<Vector2*>(slot)->x, s, "[x, y]");
            return;
        case ValueKind::Vector3:
            readNumbers(v, 3, &static_cast<Vector3*>(slot)->x, s, "[x, y, z]");
            return;
        case ValueKind::Quaternion: {
            // The angles go through a temporary, so the rotation is replaced only when all three
            // are good.
            Vector3 e;
            if (readNumbers(v, 3, &e.x, s, "[pitch, yaw, roll] in degrees"))
                *static_cast<Quaternion*>(slot) = Quaternion::euler(e);
            return;
        }
        case ValueKind::Color: {
            Color c;
            const char* shape = "a colour: [r, g, b] or [r, g, b, a] from 0 to 1, or \"#RRGGBB\" or \"#RRGGBBAA\"";
            if (v.isText()) {
                if (hexColour(v.text(), c))
                    *static_cast<Color*>(slot) = c;
                else
                    error(s, std::string("expected ") + shape + ", got " + v.describe());
                return;
            }
            // Starts at 1 so that three numbers give an opaque colour: [1, 0.5, 0] ends with alpha
            // 1.
            float p[4] = {1, 1, 1, 1};
            std::size_t n = v.size();
            auto parts = v.elements();
            bool ok = (n == 3 || n == 4) && std::all_of(parts.begin(), parts.end(), [](const json& x) {
                          return x.isNumber() && x.number() >= 0 && x.number() <= 1;
                      });
            if (!ok) {
                error(s, std::string("expected ") + shape + ", got " + v.describe());
                return;
            }
            for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<float>(v[i].number());
            *static_cast<Color*>(slot) = {p[0], p[1], p[2], p[3]};
            return;
        }
        case ValueKind::ObjectRef:
        case ValueKind::ComponentRef:
            // Null clears the reference at once, while a path has to wait for resolve. The queue
            // keeps the slot's address, the type and the site, which is enough to finish the job
            // without the JSON.
            if (v.isNull())
                t.setRef(slot, nullptr);
            else if (v.isText())
                refs_.push_back({slot, &t, std::string(v.text()), s});
            else
                error(s, std::string("expected a path such as \"Canvas/Panel\"") +
                             (t.kind == ValueKind::ComponentRef ? " or \"Canvas/Panel:Text\"" : "") +
                             ", or null, got " + v.describe());
            return;
        case ValueKind::Record: {
            if (!v.isObject()) {
                error(s, "expected a " + t.name + " record { \"field\": value, ... }, got " + v.describe());
                return;
            }
            for (const auto& [key, fv] : v.members()) {
                const FieldInfo* f = t.record->ownField(std::string(key));
                DataSite fs{s.object, s.field + "." + std::string(key)};
                // An unknown key costs only itself; the record's remaining fields are still read.
                if (!f) {
                    error(fs, "no such field on " + t.name +
                                  didYouMeanOrList(std::string(key), fieldNames(*t.record), "its fields"));
                    continue;
                }
                read(fv, *f->type, f->address(slot), fs);
                // Noted even when the value was rejected, so a callback cannot assume that its
                // field really changed.
                if (f->changed) noteChanged(f->changed, slot);
            }
            return;
        }
        case ValueKind::List: {
            if (!v.isArray()) {
                error(s, "expected an array (" + t.name + "), got " + v.describe());
                return;
            }
            // The list gets its full length before any element is read, because reading an element
            // may queue its address, and a later resize could move it.
            t.resize(slot, v.size());
            for (std::size_t i = 0; i < v.size(); ++i)
                read(v[i], *t.element, t.at(slot, i), {s.object, s.field + "[" + std::to_string(i) + "]"});
            return;
        }
        case ValueKind::Event: {
            auto* event = static_cast<SceneEvent*>(slot);
            // The calls in the data replace those the event had. Clearing comes before the type
            // check, so a value that is not an array leaves the event empty.
            event->clear();
            if (!v.isArray()) {
                error(s, "expected an array of calls [{\"target\": \"Canvas/Menu:Type\", \"method\": \"Name\"}], got " +
                             v.describe());
                return;
            }
            for (std::size_t i = 0; i < v.size(); ++i)
                readCall(v[i], *event, {s.object, s.field + "[" + std::to_string(i) + "]"});
            return;
        }
    }
}

// Checks one call and queues it. `ok` lets the checks run on after a failure, so several mistakes
// in one call are reported together; a call with any of them is not added to the event.
void FieldValues::readCall(const json& c, SceneEvent& event, const DataSite& s) {
    if (!c.isObject()) {
        error(s, "expected a call {\"target\": ..., \"method\": ...}, got " + c.describe());
        return;
    }
    bool ok = true;
    for (const auto& [key, v] : c.members())
        if (key != "target" && key != "method" && key != "arg" && key != "dynamic") {
            error(s, "unknown key \"" + std::string(key) + "\" in a call; a call has target, method, arg and dynamic");
            ok = false;
        }
    const json* target = c.find("target");
    const json* method = c.find("method");
    const json* dynamicFlag = c.find("dynamic");
    const json* arg = c.find("arg");
    if (!target || !target->isText()) {
        error(s, "\"target\": expected a path such as \"Canvas/Menu:MainMenu\", got " +
                     (target ? target->describe() : std::string("nothing")));
        ok = false;
    }
    if (!method || !method->isText()) {
        error(s, "\"method\": expected a method name, got " + (method ? method->describe() : std::string("nothing")));
        ok = false;
    }
    bool dynamic = false;
    if (dynamicFlag) {
        if (dynamicFlag->isBool()) {
            dynamic = dynamicFlag->boolean();
        } else {
            error(s, "\"dynamic\": expected true or false, got " + dynamicFlag->describe());
            ok = false;
        }
    }
    // Tests whether "arg" is present, not what it holds, so even a null conflicts with "dynamic":
    // true. With "dynamic": false an argument is fine.
    if (dynamic && arg) {
        error(s, "a dynamic call takes the invoker's value, so it cannot also give \"arg\"");
        ok = false;
    }
    if (!ok) return;
    // A place for the call now, so the event keeps the order written; its
    // target is filled in once the whole tree is built.
    event.add({});
    // The event and an index are kept, not the address of the call, because adding further calls
    // may move the earlier ones. A missing "arg" is stored as a null value, which readArg takes as
    // no argument.
    calls_.push_back(
        {&event, event.calls().size() - 1, *target, std::string(method->text()), arg ? *arg : json(), dynamic, s});
}

// Splits "Canvas/Panel:Text" into the object and the named component type.
Object* FieldValues::split(const std::string& text, std::string& type, const DataSite& s) {
    std::string path = text;
    type.clear();
    // Cuts at the last colon: "Canvas/Panel:Text" gives the path "Canvas/Panel" and the type
    // "Text". Without a colon, or with nothing after it, `type` stays empty and the callers treat
    // the text as an object path.
    if (auto colon = text.rfind(':'); colon != std::string::npos) {
        path = text.substr(0, colon);
        type = text.substr(colon + 1);
    }
    // An empty path, as in ":Text", is not looked up and is reported like an object that was not
    // found.
    Object* o = path.empty() ? nullptr : find_(path);
    if (!o) {
        error(s, "no object at " + path);
        return nullptr;
    }
    return o;
}

// The component `type` names on `o` (or null with an error).
Component* FieldValues::namedComponent(Object& o, const std::string& type, const std::string& path, const DataSite& s) {
    const ClassInfo* cls = ClassRegistry::instance().byName(type);
    if (!cls) {
        std::vector<std::string> known;
        for (const ClassInfo* k : ClassRegistry::instance().all()) known.push_back(k->name);
        error(s, "unknown component type \"" + type + "\" in " + path + ":" + type + didYouMean(type, known));
        return nullptr;
    }
    // Tests with isInstance, so a component of a derived class also answers to the name of its
    // base. With several matches the first in component order wins.
    for (int i = 0; i < o.componentCount(); ++i)
        if (cls->isInstance(*o.component(i))) return o.component(i);
    // For an object in the unreadable set the missing component goes unreported, but the caller
    // still gets null and has to stop.
    if (!unreadable_->count(&o)) error(s, path + " has no " + type + " component");
    return nullptr;
}

// Fills the queued reference slots. One that cannot be resolved is reported and skipped, and the
// others still go through.
void FieldValues::resolveReferences() {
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
        // The path without its type part, for the messages below.
        std::string path = r.path.substr(0, r.path.rfind(':') == std::string::npos ? r.path.size() : r.path.rfind(':'));
        if (!type.empty()) {
            Component* c = namedComponent(*o, type, path, r.site);
            // setRef doubles as the type check: it returns false when the component named does not
            // suit the field.
            if (c && !r.type->setRef(r.slot, c))
                error(r.site, "expected a " + wanted + ", got " + type + " at " + path);
            continue;
        }
        bool set = false;
        // With no type in the path, components are offered in order until the slot accepts one, so
        // the field's own type makes the choice.
        for (int i = 0; i < o->componentCount() && !set; ++i) set = r.type->setRef(r.slot, o->component(i));
        if (!set && !unreadable_->count(o)) error(r.site, path + " has no " + wanted + " component");
    }
}

// Completes the entries that readCall added. One that fails before its target is found stays in
// the event as the empty placeholder, so the indexes queued for its neighbours remain right.
void FieldValues::resolveCalls() {
    for (PendingCall& p : calls_) {
        SceneEvent::Call& call = p.event->mutableCalls()[p.index];
        std::string type;
        std::string text(p.target.text());
        Object* o = split(text, type, p.site);
        if (!o) continue;
        std::string path = type.empty() ? text : text.substr(0, text.rfind(':'));
        Component* target = nullptr;
        const MethodInfo* m = nullptr;
        if (!type.empty()) {
            target = namedComponent(*o, type, path, p.site);
            if (!target) continue;
            // Looks up the class of the component found, not the type name written, so naming a
            // base still reaches the methods of the component's own class.
            const ClassInfo* cls = ClassRegistry::instance().of(*target);
            m = cls ? cls->findMethod(p.method) : nullptr;
            if (!m) {
                error(p.site, text + " has no method \"" + p.method + "\"" +
                                  (cls ? didYouMeanOrList(p.method, methodNames(*cls), "its methods") : ""));
                continue;
            }
        } else {
            // Without a type the first component that has the method becomes the target. The names
            // gathered along the way serve the error message, which is needed only after every
            // component has been tried.
            std::vector<std::string> all;
            for (int i = 0; i < o->componentCount() && !m; ++i) {
                const ClassInfo* cls = ClassRegistry::instance().of(*o->component(i));
                if (!cls) continue;
                if ((m = cls->findMethod(p.method))) target = o->component(i);
                for (auto& n : methodNames(*cls)) all.push_back(n);
            }
            if (!m && unreadable_->count(o)) continue;
            if (!m) {
                error(p.site, "no component at " + path + " has a method \"" + p.method + "\"" +
                                  didYouMeanOrList(p.method, all, "their methods"));
                continue;
            }
        }
        call.target = target;
        call.method = p.method;
        call.dynamic = p.dynamic;
        // The class can be used without a null check: both branches above found the method through
        // this same lookup.
        std::string callee = ClassRegistry::instance().of(*target)->name + "." + p.method;
        // A task method counts as taking no argument, whatever its declaration says, so writing
        // one, or making the call dynamic, is an error.
        ArgKind wants = m->isTask ? ArgKind::None : m->arg;
        if (p.dynamic) {
            if (wants == ArgKind::None) error(p.site, callee + " takes no argument, so it cannot be dynamic");
            continue;
        }
        std::optional<CallArg> arg = readArg(p.arg, wants, p.site, callee);
        // After a bad argument the call keeps its target and method, along with the argument the
        // placeholder came with.
        if (arg) call.arg = *arg;
    }
}

// Converts a call's argument to the kind its method wants, or reports the mismatch and returns
// nothing. There is no conversion between kinds: the text "5" does not pass for an integer, though
// the number 5 passes for a float.
std::optional<CallArg> FieldValues::readArg(const json& a, ArgKind wants, const DataSite& s,
                                            const std::string& callee) {
    auto wrong = [&] {
        error(s,
              callee + " takes " + argumentShape(wants) + ", got " + (a.isNull() ? std::string("none") : a.describe()));
        return std::nullopt;
    };
    switch (wants) {
        case ArgKind::None:
            if (!a.isNull()) return wrong();
            return CallArg::none();
        case ArgKind::Int:
            // The same rule as for an int field: whole and within int's limits, tested before the
            // cast.
            if (a.isNumber() && std::floor(a.number()) == a.number() && a.number() >= std::numeric_limits<int>::min() &&
                a.number() <= std::numeric_limits<int>::max())
                return CallArg::ofInt(static_cast<int>(a.number()));
            return wrong();
        case ArgKind::Float:
            if (inRange(a)) return CallArg::ofFloat(static_cast<float>(a.number()));
            return wrong();
        case ArgKind::Bool:
            if (a.isBool()) return CallArg::ofBool(a.boolean());
            return wrong();
        case ArgKind::Text:
            if (a.isText()) return CallArg::ofText(std::string(a.text()));
            return wrong();
        case ArgKind::Object: {
            // Exactly one key, "object", is accepted. {"object": null} is a valid argument that
            // passes no object, unlike leaving the argument out.
            const json* path = a.size() == 1 ? a.find("object") : nullptr;
            if (path && path->isNull()) return CallArg::ofObject(nullptr);
            if (!path || !path->isText()) return wrong();
            std::string type, text(path->text());
            Object* o = split(text, type, s);
            // split has already reported the missing object, so no second error is added here.
            if (!o) return std::nullopt;
            if (!type.empty()) {
                error(s, callee + " takes an object, got the component path \"" + text + "\"");
                return std::nullopt;
            }
            return CallArg::ofObject(o);
        }
    }
    return std::nullopt;
}

}  // namespace engine
