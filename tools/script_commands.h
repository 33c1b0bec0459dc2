// Script commands served by subsystems that plug into the runner later
// (the simulated ad networks: "ads", web answers: "net"). Until a handler
// is registered under its name, the command fails the script with
// "not available yet": a script never passes over a step it could not take.
//
//   static const bool registered = tools::registerScriptCommand("ads",
//       [](tools::HeadlessHost& host, const std::vector<tools::Word>& args, std::string& failure) {
//           ...; return true;
//       });
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/script.h"

namespace tools {

class HeadlessHost;

// Runs the command with the words after its name; false with `failure` set when it fails.
using ScriptCommandHandler =
    std::function<bool(HeadlessHost& host, const std::vector<Word>& args, std::string& failure)>;

struct ScriptCommand {
    ScriptCommandHandler handler;
    // An expectation's failure lets the script go on; any other command's
    // failure stops it. A failure that starts with "usage:" (the line could
    // not be read) stops the script even for an expectation.
    bool expectation = false;
};

// Registers (or replaces) the handler of a command name; call it from a static
// initialiser. An empty handler takes the name back off.
bool registerScriptCommand(std::string name, ScriptCommandHandler handler, bool expectation = false);
// The handler of a name, or null.
const ScriptCommand* findScriptCommand(std::string_view name);

}  // namespace tools
