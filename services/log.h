// The developer log: info and error lines with time and level, to the
// console and a file (control characters escaped, one line each), kept in
// memory as written so that tests can read them back.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/debug_log.h"

namespace services_impl {

class Log final : public DebugLog {
public:
    enum class Level { Info, Error };
    struct Line {
        Level level;
        std::string text;
    };

    Log() = default;
    ~Log() override;
    // Appends to this file too (made with its folders when missing); empty: no file.
    bool openFile(const std::string& path);
    void setConsole(bool on) { console_ = on; }
    // Errors still reach the console when info lines are quiet.
    void setConsoleErrorsOnly(bool on) { consoleErrorsOnly_ = on; }

    void info(std::string_view line) override { write(Level::Info, line); }
    void error(std::string_view line) override { write(Level::Error, line); }

    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    bool containsError(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    void write(Level level, std::string_view line);
    std::vector<Line> lines_;
    std::FILE* file_ = nullptr;
    bool console_ = false;
    bool consoleErrorsOnly_ = false;
};

// Control characters as escapes (\n, \t, \x1b, and a backslash doubled),
// as every line reaches the console and the file.
std::string escapeControls(std::string_view text);

// $XDG_STATE_HOME/throttle (default ~/.local/state/throttle).
std::string defaultStateDir();
// $XDG_DATA_HOME/throttle (default ~/.local/share/throttle).
std::string defaultDataDir();

}  // namespace services_impl
