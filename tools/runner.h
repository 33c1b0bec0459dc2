// The scenario runner: runs scripts of the scripting language
// (docs/scripting.md) against a headless host, as fast as the machine allows.
//
// Each script starts from a fresh process state over its own empty save
// store. A failed expectation is printed as "script:line: ..." with the
// expected and the observed value, and the script goes on; any other failed
// command (a wait-for that times out, a tap that cannot press, an unknown
// command) is printed the same way and stops the script, since the lines
// after it would only report its consequences.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "tools/headless_host.h"

class DebugLog;

namespace tools {

struct RunOptions {
    // Screen folders every script starts with, in order.
    std::vector<std::string> contentDirs;
    // Every developer log line to the console, not only errors.
    bool verbose = false;
    // Opens a script's save store in `dir`, a temporary folder of its own;
    // empty: an in-memory store.
    std::function<OpenedStore(const std::string& dir, DebugLog& log)> openStore;
    // When set, the store lives in this folder instead, kept after the run and
    // shared by every script and every `fresh` (QA: a saved state to reproduce).
    std::string dataDir;
};

struct ScriptOutcome {
    int failures = 0;
    bool passed() const { return failures == 0; }
};

// Runs one script given as text; `name` starts every message and relative
// `content` folders are taken from `baseDir`.
ScriptOutcome runScript(const std::string& name, const std::string& text, const std::string& baseDir,
                        const RunOptions& options, std::ostream& out);
ScriptOutcome runScriptFile(const std::string& path, const RunOptions& options, std::ostream& out);
// Runs every script, then prints "N passed, N failed"; 0 only when every script passed.
int runScripts(const std::vector<std::string>& paths, const RunOptions& options, std::ostream& out);

}  // namespace tools
