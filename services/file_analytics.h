// Analytics events appended as JSON lines to a file in the data directory:
//   {"name":"AdmobInitialized","time":"2026-12-22T23:12:41.250Z"}
// Each line is flushed as it is written, so a crash loses no event.
#pragma once

#include <cstdio>
#include <string>

#include "platform/analytics_sink.h"

namespace services_impl {

class FileAnalytics final : public AnalyticsSink {
public:
    FileAnalytics() = default;
    ~FileAnalytics() override;
    FileAnalytics(const FileAnalytics&) = delete;
    FileAnalytics& operator=(const FileAnalytics&) = delete;

    // Appends to `path`, making its folders; false when it cannot be opened.
    bool open(const std::string& path);
    void logEvent(std::string_view name) override;
    // The file events go to: <dataDir>/analytics.jsonl (empty: the default data directory).
    static std::string defaultPath(const std::string& dataDir = {});

private:
    std::FILE* file_ = nullptr;
};

// `text` as a JSON string literal, quotes included.
std::string jsonQuoted(std::string_view text);

}  // namespace services_impl
