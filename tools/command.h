// Sub-commands of the throttle executable, each registered beside its code.
//
//   static const bool registered = registerCommand({"check-content", "[--content DIR]",
//       "validate every screen", &checkContentMain});
#pragma once

#include <string>
#include <vector>

struct Command {
    std::string name;
    std::string usage;
    std::string summary;
    int (*main)(const std::vector<std::string>& args);  // args after the command name
};

bool registerCommand(Command c);
const std::vector<Command>& commands();

// Shared option helpers: value of "--name VALUE" (removed from args), or fallback.
std::string takeOption(std::vector<std::string>& args, const std::string& name, const std::string& fallback = "");
bool takeFlag(std::vector<std::string>& args, const std::string& name);
// The content folder: --content DIR, else content/ beside the executable's source tree or the working folder.
std::string contentDir(std::vector<std::string>& args);
