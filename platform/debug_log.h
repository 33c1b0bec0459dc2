// Developer log lines.
#pragma once

#include <string_view>

class DebugLog {
public:
    virtual ~DebugLog() = default;
    virtual void info(std::string_view line) = 0;
    virtual void error(std::string_view line) = 0;
};

// Writes a line to the running app's log; nothing when the host installed none.
void logInfo(std::string_view line);
void logError(std::string_view line);
