// Analytics events by name.
#pragma once

#include <string_view>

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void logEvent(std::string_view name) = 0;
};
