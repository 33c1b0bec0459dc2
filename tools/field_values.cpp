/*
 * Carries declared values between memory, script words and JSON, choosing the treatment by the
 * kind in their TypeInfo. compareValue and assignValue read a script word to suit that kind, and
 * return false with an error text when it does not fit. valueJson goes the other way, recursing
 * through records and lists, and describeValue turns its result into short message text. For
 * dumps, objectJson walks the object tree and componentJson hands the declared fields to
 * valueJson. Addresses are untyped, so the casts hold only while the TypeInfo describes what
 * really lies at the address.
 */
#include "tools/field_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/component.h"
#include "platform/scene_event.h"
#include "platform/scene_object.h"

namespace tools {

std::optional<CompareOp> parseCompareOp(std::string_view t) {
    if (t == "==") return CompareOp::Eq;
    if (t == "!=") return CompareOp::Ne;
    if (t == "<") return CompareOp::Lt;
    if (t == "<=") return CompareOp::Le;
    if (t == ">") return CompareOp::Gt;
    if (t == ">=") return CompareOp::Ge;
    return std::nullopt;
}

const char* compareOpText(CompareOp op) {
    switch (op) {
        case CompareOp::Eq:
            return "==";
        case CompareOp::Ne:
            return "!=";
        case CompareOp::Lt:
            return "<";
        case CompareOp::Le:
            return "<=";
        case CompareOp::Gt:
            return ">";
        case CompareOp::Ge:
            return ">=";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// Equality is decided first and the ordering operators then respect it, so two numbers within the
// tolerance are never also less or greater. For 5000.0 and 5000.4 the tolerance is about 0.5: they
// count as equal, < fails and <= holds. An infinity equals only itself, and with a NaN only !=
// holds.
bool compareNumbers(double a, CompareOp op, double b) {
    // The tolerance scales with the values, so an infinity would be "within" it of anything.
    bool finite = std::isfinite(a) && std::isfinite(b);
    bool eq = finite ? std::fabs(a - b) <= 1e-4 * std::max({1.0, std::fabs(a), std::fabs(b)}) : a == b;
    switch (op) {
        case CompareOp::Eq:
            return eq;
        case CompareOp::Ne:
            return !eq;
        case CompareOp::Lt:
            return a < b && !eq;
        case CompareOp::Le:
            return a < b || eq;
        case CompareOp::Gt:
            return a > b && !eq;
        case CompareOp::Ge:
            return a > b || eq;
    }
    return false;
}

// The whole word has to be consumed, so "1.5x" is refused rather than read as 1.5. The finite
// check turns away "inf" and "nan", which strtod accepts, and also "1e999", which overflows to
// infinity.
std::optional<double> scriptNumber(const Word& w) {
    if (w.quoted || w.text.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(w.text.c_str(), &end);
    if (end != w.text.c_str() + w.text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> scriptInt(const Word& w) {
    if (w.quoted || w.text.empty()) return std::nullopt;
    int v = 0;
    const char* b = w.text.data();
    const char* e = b + w.text.size();
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over here.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    // A number outside the range of int sets ec instead of wrapping, and "3.0" stops at the point,
    // short of the end; both are refused.
    if (ec != std::errc() || p != e) return std::nullopt;
    return v;
}

double tidyFloat(float f) {
    char buf[32];
    // Without a precision, to_chars writes the shortest digits that read back as the same float.
    // One byte is held back for the terminator that strtod needs.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, f);
    if (ec != std::errc()) return f;
    *end = 0;
    return std::strtod(buf, nullptr);
}

namespace {
// "#RRGGBB" or "#RRGGBBAA" as 0..255 channels (alpha 255 when left out).
bool hexChannels(std::string_view t, int (&out)[4]) {
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
    out[3] = 255;
    // Seven characters give three passes and leave the alpha set above; nine give a fourth pass
    // that overwrites it.
    for (std::size_t k = 0; 1 + 2 * k < t.size(); ++k) {
        const char* b = t.data() + 1 + 2 * k;
        auto [p, ec] = std::from_chars(b, b + 2, out[k], 16);
        // from_chars stops quietly at the first character that is no hex digit, so the end has to
        // be checked too: "1G" parses as 1 but ends one character early.
        if (ec != std::errc() || p != b + 2) return false;
    }
    return true;
}

std::string hexText(const Color& c) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "#";
    for (float f : {c.r, c.g, c.b, c.a}) {
        // Clamping keeps v within 0..255 and so both digit indices within 0..15; a channel above 1
        // prints as FF. For example 0.5 gives 127.5, rounds to 128 and prints as 80.
        int v = static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
        out += digits[v / 16];
        out += digits[v % 16];
    }
    return out;
}

// Gives "path:Type", the form assignValue splits again at the last colon. A component without an
// object has an empty path, and one whose class is not registered shows "?" as its type.
std::string componentPlace(const Component& c) {
    const ClassInfo* info = ClassRegistry::instance().of(c);
    return (c.hasObject() ? c.gameObject().path() : std::string()) + ":" + (info ? info->name : std::string("?"));
}

nlohmann::ordered_json argJson(const CallArg& a) {
    switch (a.kind) {
        case ArgKind::None:
            return nullptr;
        case ArgKind::Int:
            return a.i;
        case ArgKind::Float:
            return tidyFloat(a.f);
        case ArgKind::Bool:
            return a.b;
        case ArgKind::Text:
            return a.text;
        case ArgKind::Object:
            return {{"object", a.object ? a.object->path() : nullptr}};
    }
    return nullptr;
}

std::string memberList(const EnumInfo& e) {
    std::string out;
    for (auto& [n, v] : e.members) out += (out.empty() ? "" : ", ") + n;
    return out;
}
}  // namespace

// Records and lists recurse with the TypeInfo of the field or element, so nested values follow the
// same rules as top-level ones. The const_casts are there because the accessors take a plain
// void*; nothing is written through them.
nlohmann::ordered_json valueJson(const TypeInfo& type, const void* address) {
    using json = nlohmann::ordered_json;
    switch (type.kind) {
        case ValueKind::Bool:
            return *static_cast<const bool*>(address);
        case ValueKind::Int:
            return *static_cast<const int*>(address);
        case ValueKind::Float:
            return tidyFloat(*static_cast<const float*>(address));
        case ValueKind::Text:
            return *static_cast<const std::string*>(address);
        case ValueKind::Enum: {
            int v = type.getEnum(address);
            // A value without a named member is given as its number, so it still shows up in the
            // output.
            const std::string* n = type.enumInfo ? type.enumInfo->nameOf(v) : nullptr;
            return n ? json(*n) : json(v);
        }
        case ValueKind::Vector2: {
            auto& v = *static_cast<const Vector2*>(address);
            return json::array({tidyFloat(v.x), tidyFloat(v.y)});
        }
        case ValueKind::Vector3: {
            auto& v = *static_cast<const Vector3*>(address);
            return json::array({tidyFloat(v.x), tidyFloat(v.y), tidyFloat(v.z)});
        }
        case ValueKind::Quaternion: {
            // Rotations are given as three Euler angles, not as the four stored components.
            Vector3 e = static_cast<const Quaternion*>(address)->eulerAngles();
            return json::array({tidyFloat(e.x), tidyFloat(e.y), tidyFloat(e.z)});
        }
        case ValueKind::Color: {
            auto& c = *static_cast<const Color*>(address);
            return json::array({tidyFloat(c.r), tidyFloat(c.g), tidyFloat(c.b), tidyFloat(c.a)});
        }
        case ValueKind::ObjectRef:
        case ValueKind::ComponentRef: {
            Lifetime* target = type.getRef(address);
            if (!target) return nullptr;
            // The target is known only as a Lifetime, so its dynamic type decides between the
            // object's path and the component's "path:Type".
            if (auto* o = dynamic_cast<SceneObject*>(target)) return o->path();
            if (auto* c = dynamic_cast<Component*>(target)) return componentPlace(*c);
            return nullptr;
        }
        case ValueKind::Record: {
            json out = json::object();
            for (auto& f : type.record->fields) out[f.name] = valueJson(*f.type, f.address(const_cast<void*>(address)));
            return out;
        }
        case ValueKind::List: {
            json out = json::array();
            void* list = const_cast<void*>(address);
            for (std::size_t i = 0, n = type.size(list); i < n; ++i)
                out.push_back(valueJson(*type.element, type.at(list, i)));
            return out;
        }
        case ValueKind::Event: {
            json out = json::array();
            for (auto& call : static_cast<const SceneEvent*>(address)->calls()) {
                json c = {{"target", call.target ? json(componentPlace(*call.target.get())) : json(nullptr)},
                          {"method", call.method}};
                // "arg" and "dynamic" appear only when they say something, so a reader of this
                // JSON must take a missing key as no argument or as false.
                if (call.arg.kind != ArgKind::None) c["arg"] = argJson(call.arg);
                if (call.dynamic) c["dynamic"] = true;
                out.push_back(std::move(c));
            }
            return out;
        }
    }
    return nullptr;
}

std::string describeValue(const TypeInfo& type, const void* address) {
    // Colours are shown in the hex form that compareValue expects, so text from a message can be
    // put back into a script. valueJson would give four floats instead.
    if (type.kind == ValueKind::Color) return hexText(*static_cast<const Color*>(address));
    // JSON has no NaN or infinity and dump() would print null for them, so they are spelled out
    // before the conversion.
    if (type.kind == ValueKind::Float) {
        float f = *static_cast<const float*>(address);
        if (std::isnan(f)) return "nan";
        if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    }
    nlohmann::ordered_json j = valueJson(type, address);
    // dump() would put quotes around the member name; Text values do go through it and so come out
    // quoted and escaped.
    if (type.kind == ValueKind::Enum && j.is_string()) return j.get<std::string>();
    return j.dump();
}

// The return value says whether the comparison could be made, and `holds` carries its outcome. On
// false, `holds` is left untouched and must not be read.
bool compareValue(const FieldSlot& slot, CompareOp op, const Word& expected, bool& holds, std::string& error) {
    const TypeInfo& t = *slot.type;
    bool equalityOnly = t.kind != ValueKind::Int && t.kind != ValueKind::Float;
    if (equalityOnly && op != CompareOp::Eq && op != CompareOp::Ne) {
        error = std::string("\"") + compareOpText(op) + "\" does not apply to a " + t.name + "; use == or !=";
        return false;
    }
    // The check above has left only == and != for the kinds that use this, so anything but Eq
    // means Ne.
    auto equality = [&](bool eq) { holds = op == CompareOp::Eq ? eq : !eq; };
    switch (t.kind) {
        case ValueKind::Int:
        case ValueKind::Float: {
            // Int fields take a fractional literal too, so an int of 3 can be tested with > 2.5.
            auto v = scriptNumber(expected);
            if (!v) {
                error = "expected a number to compare with " + slot.path + ", got \"" + expected.text + "\"";
                return false;
            }
            double observed = t.kind == ValueKind::Int ? *static_cast<const int*>(slot.address)
                                                       : *static_cast<const float*>(slot.address);
            holds = compareNumbers(observed, op, *v);
            return true;
        }
        case ValueKind::Bool: {
            // Only the bare words count; a quoted "true" is text and is refused.
            if (expected.quoted || (expected.text != "true" && expected.text != "false")) {
                error = "expected true or false to compare with " + slot.path + ", got \"" + expected.text + "\"";
                return false;
            }
            equality(*static_cast<const bool*>(slot.address) == (expected.text == "true"));
            return true;
        }
        case ValueKind::Text:
            // Quoted and bare words are treated alike here, so a bare 5 matches the text "5".
            equality(*static_cast<const std::string*>(slot.address) == expected.text);
            return true;
        case ValueKind::Enum: {
            auto v = t.enumInfo->valueOf(expected.text);
            if (!v) {
                error = "\"" + expected.text + "\" is not a member of " + t.enumInfo->name + " (" +
                        memberList(*t.enumInfo) + ")";
                return false;
            }
            equality(t.getEnum(slot.address) == *v);
            return true;
        }
        case ValueKind::Color: {
            int want[4];
            // Six digits leave the wanted alpha at 255, so "#FF0000" does not match a
            // half-transparent red.
            if (!hexChannels(expected.text, want)) {
                error = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\" to compare with " + slot.path + ", got \"" +
                        expected.text + "\"";
                return false;
            }
            // One step of 8-bit rounding either way, so a colour written as hex reads back as itself.
            auto& c = *static_cast<const Color*>(slot.address);
            bool eq = true;
            const float got[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < 4; ++k)
                eq = eq && std::isfinite(got[k]) && std::fabs(got[k] * 255.0f - want[k]) <= 1.0f;
            equality(eq);
            return true;
        }
        case ValueKind::ObjectRef:
        case ValueKind::ComponentRef: {
            SceneObject* o = referencedObject(t, slot.address);
            // Only a bare null means no reference; a quoted "null" is compared as a path. The word
            // is matched whole against the object's path, with no ":Type" split off as assignValue
            // does.
            if (!expected.quoted && expected.text == "null") {
                equality(t.getRef(slot.address) == nullptr);
            } else {
                equality(o && o->path() == expected.text);
            }
            return true;
        }
        default:
            error = slot.path + " is a " + t.name + ", which scripts compare only entry by entry (step into it)";
            return false;
    }
}

// Bools, numbers and enum members are read in full before the write, so a refused word leaves the
// old value in place and the changed hook does not run.
bool assignValue(const Scene& scene, FieldSlot& slot, const Word& value, std::string& error) {
    const TypeInfo& t = *slot.type;
    // Sets the error and returns false, so that a case can refuse the word in one return
    // statement.
    auto expect = [&](const std::string& what) {
        error = slot.path + " is a " + t.name + ": expected " + what + ", got \"" + value.text + "\"";
        return false;
    };
    switch (t.kind) {
        case ValueKind::Bool:
            if (value.quoted || (value.text != "true" && value.text != "false")) return expect("true or false");
            *static_cast<bool*>(slot.address) = value.text == "true";
            break;
        case ValueKind::Int: {
            auto v = scriptInt(value);
            if (!v) return expect("an integer");
            *static_cast<int*>(slot.address) = *v;
            break;
        }
        case ValueKind::Float: {
            auto v = scriptNumber(value);
            if (!v) return expect("a number");
            *static_cast<float*>(slot.address) = static_cast<float>(*v);
            break;
        }
        case ValueKind::Text:
            *static_cast<std::string*>(slot.address) = value.text;
            break;
        case ValueKind::Enum: {
            auto v = t.enumInfo->valueOf(value.text);
            if (!v) return expect("a member of " + t.enumInfo->name + " (" + memberList(*t.enumInfo) + ")");
            t.setEnum(slot.address, *v);
            break;
        }
        case ValueKind::ObjectRef:
        case ValueKind::ComponentRef: {
            // As in compareValue, only the bare word clears the reference; a quoted "null" is
            // looked up as a path.
            if (!value.quoted && value.text == "null") {
                t.setRef(slot.address, nullptr);
                break;
            }
            std::string path = value.text, typeName;
            // Splits at the last colon, so "Car/Wheel:Spring" becomes the path "Car/Wheel" and the
            // type "Spring". The type has to be copied before the path is cut. For an ObjectRef
            // the type part is dropped.
            if (auto colon = path.rfind(':'); colon != std::string::npos) {
                typeName = path.substr(colon + 1);
                path.resize(colon);
            }
            std::string why;
            SceneObject* o = resolveObject(scene, path, why);
            if (!o) return expect("an object path or null (" + why + ")");
            if (t.kind == ValueKind::ObjectRef) {
                t.setRef(slot.address, o);
                break;
            }
            const ClassInfo* wanted = typeName.empty() ? nullptr : ClassRegistry::instance().byName(typeName);
            bool done = false;
            // Offers the object's components in order until setRef accepts one. A type found by
            // name narrows the choice first, which matters when several components would fit the
            // reference; without a type the first one accepted wins.
            for (int i = 0, n = o->componentCount(); i < n && !done; ++i) {
                Component* c = o->component(i);
                if (wanted && !wanted->isInstance(*c)) continue;
                done = t.setRef(slot.address, c);
            }
            if (!done) return expect("an object with a component of the referenced type");
            break;
        }
        default:
            error = slot.path + " is a " + t.name + ", which scripts set only entry by entry (step into it)";
            return false;
    }
    // Runs after the write, so the hook sees the new value. The successful cases break out of the
    // switch to get here, clearing a reference included; returning early from a new case would
    // skip the hook.
    if (slot.field && slot.field->changed) slot.field->changed(slot.owner);
    return true;
}

// `indent` is the depth of the line the value starts on. The caller has already written that
// line's padding and key, so the opening bracket goes out without any, and only the entries and
// the closing bracket are padded.
std::string readableJson(const nlohmann::ordered_json& j, int indent) {
    std::string pad(static_cast<std::size_t>(indent) + 2, ' '), close(static_cast<std::size_t>(indent), ' ');
    if (j.is_object()) {
        if (j.empty()) return "{}";
        std::string out = "{\n";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            // The key is dumped as a JSON string of its own to get its quotes and escapes.
            out += (first ? "" : ",\n") + pad + nlohmann::ordered_json(it.key()).dump() + ": " +
                   readableJson(it.value(), indent + 2);
            first = false;
        }
        return out + "\n" + close + "}";
    }
    if (j.is_array()) {
        // all_of is true for an empty list, so that prints as "[]" on one line. One nested array
        // or object among the entries puts every entry on its own line.
        bool plain = std::all_of(j.begin(), j.end(), [](auto& e) { return e.is_primitive(); });
        if (plain) {
            std::string out = "[";
            for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
            return out + "]";
        }
        std::string out = "[\n";
        for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ",\n" : "") + pad + readableJson(j[i], indent + 2);
        return out + "\n" + close + "]";
    }
    return j.dump();
}

// The JSON keeps insertion order, so type and enabled come before the declared fields. A component
// whose class is not registered gives only those two, since its fields are unknown.
nlohmann::ordered_json componentJson(Component& c) {
    const ClassInfo* info = ClassRegistry::instance().of(c);
    nlohmann::ordered_json out = {{"type", info ? info->name : std::string("?")}, {"enabled", c.enabled()}};
    if (!info) return out;
    void* self = info->self(c);
    for (auto& [cls, f] : info->allFields()) {
        // Fields of a base are addressed from the component as that base.
        void* owner = cls == info ? self : cls->self(c);
        out[f->name] = valueJson(*f->type, f->address(owner));
    }
    return out;
}

// Recurses through the children, so the result holds the whole subtree below the object. The lists
// are built first but added after name and active, which keeps those at the top of each entry.
nlohmann::ordered_json objectJson(const SceneObject& o) {
    nlohmann::ordered_json comps = nlohmann::ordered_json::array();
    for (int i = 0, n = o.componentCount(); i < n; ++i) comps.push_back(componentJson(*o.component(i)));
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (int i = 0, n = o.childCount(); i < n; ++i) children.push_back(objectJson(*o.child(i)));
    nlohmann::ordered_json out = {{"name", o.name()}, {"active", o.activeSelf()}};
    // The default tag and empty lists are left out to keep dumps short, so a missing key stands
    // for "Untagged", no components or no children.
    if (o.tag() != "Untagged") out["tag"] = o.tag();
    if (!comps.empty()) out["components"] = std::move(comps);
    if (!children.empty()) out["children"] = std::move(children);
    return out;
}

}  // namespace tools
