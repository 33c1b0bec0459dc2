#include "tools/script_commands.h"

#include <map>

namespace tools {
namespace {
std::map<std::string, ScriptCommand, std::less<>>& registry() {
    static std::map<std::string, ScriptCommand, std::less<>> r;
    return r;
}
}  // namespace

bool registerScriptCommand(std::string name, ScriptCommandHandler handler, bool expectation) {
    if (!handler)
        registry().erase(name);
    else
        registry()[std::move(name)] = {std::move(handler), expectation};
    return true;
}

const ScriptCommand* findScriptCommand(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

}  // namespace tools
