// Field values of screen data, each read by the kind its field declares.
//
// References and event calls may name objects anywhere in the screen, so
// they are only noted while the tree is built, and resolved once it is whole.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json_file.h"
#include "platform/reflect.h"

class Component;
class SceneEvent;

namespace engine {

class Object;

// Where a value is: the object path and the field in it ("Type.field[2].name").
struct DataSite {
    std::string object;
    std::string field;
};

class FieldValues {
public:
    using Report = std::function<void(const DataSite&, const std::string& what)>;
    using FindObject = std::function<Object*(std::string_view path)>;

    // Every problem goes to `report`, which says where; reading goes on after one.
    explicit FieldValues(Report report) : report_(std::move(report)) {}

    // Writes `v` into the field of type `t` at `slot`, or reports what was
    // expected. References and calls are noted for resolve.
    void read(const JsonValue& v, const TypeInfo& t, void* slot, const DataSite& s);
    // Reads exactly `n` numbers into `out`; `shape` describes them for the message ("[x, y, z]").
    bool readNumbers(const JsonValue& v, std::size_t n, float* out, const DataSite& s, const char* shape);
    // Notes a field whose owner reacts to writes, for runChanged.
    void noteChanged(std::function<void(void*)> fn, void* owner);

    // Resolves the noted references and calls; `find` gives the object at a
    // path or null. A component looked for on an `unreadable` object (one
    // whose component types were already reported unknown) is not reported again.
    void resolve(const FindObject& find, const std::set<const Object*>& unreadable);
    // Tells the owners of the written fields, once every value is in place.
    void runChanged();

private:
    struct PendingRef {
        void* slot;
        const TypeInfo* type;
        std::string path;
        DataSite site;
    };
    struct PendingCall {
        SceneEvent* event;
        std::size_t index;  // of the call in the event
        JsonValue target;
        std::string method;
        JsonValue arg;  // null when the call gives none
        bool dynamic;
        DataSite site;
    };

    void error(const DataSite& s, const std::string& what) { report_(s, what); }
    void readCall(const JsonValue& c, SceneEvent& event, const DataSite& s);
    Object* split(const std::string& text, std::string& type, const DataSite& s);
    Component* namedComponent(Object& o, const std::string& type, const std::string& path, const DataSite& s);
    void resolveReferences();
    void resolveCalls();
    std::optional<CallArg> readArg(const JsonValue& a, ArgKind wants, const DataSite& s, const std::string& callee);

    Report report_;
    FindObject find_;
    const std::set<const Object*>* unreadable_ = nullptr;
    std::vector<PendingRef> refs_;
    std::vector<PendingCall> calls_;
    std::vector<std::pair<std::function<void(void*)>, void*>> changed_;
};

}  // namespace engine
