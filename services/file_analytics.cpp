/*
 * Appends analytics events to a file, one JSON object per line with a UTC time stamp. open has to
 * succeed before logEvent has an effect, as both share the one FILE handle and a null handle makes
 * logEvent drop the event silently. Names go through jsonQuoted, so a quote or newline in one
 * cannot break its line.
 */
#include "services/file_analytics.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "services/log.h"

namespace services_impl {

FileAnalytics::~FileAnalytics() {
    if (file_) std::fclose(file_);
}

bool FileAnalytics::open(const std::string& path) {
    if (file_) std::fclose(file_);
    // A folder that cannot be made raises no exception here; fopen then fails and the caller gets
    // false. For a bare file name the parent path is empty, and that error is rightly ignored.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

std::string FileAnalytics::defaultPath(const std::string& dataDir) {
    return (dataDir.empty() ? defaultDataDir() : dataDir) + "/analytics.jsonl";
}

std::string jsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

void FileAnalytics::logEvent(std::string_view name) {
    if (!file_) return;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::fprintf(file_, "{\"name\":%s,\"time\":\"%s.%03dZ\"}\n", jsonQuoted(name).c_str(), stamp, static_cast<int>(ms));
    std::fflush(file_);
}

}  // namespace services_impl
