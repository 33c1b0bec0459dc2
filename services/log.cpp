/*
 * Sends each log line through write, which stores the raw text in memory and puts an escaped copy
 * on the console and in the file. contains and containsError search the raw text, so they match
 * what was logged and not its escaped form. Console and file are switched separately, and the
 * memory copy is kept even with both off. The last functions derive the default folders from the
 * environment.
 */
#include "services/log.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace services_impl {

Log::~Log() {
    if (file_) std::fclose(file_);
}

bool Log::openFile(const std::string& path) {
    if (file_) std::fclose(file_);
    // Cleared before the early return: with an empty path, write and the destructor would
    // otherwise use a FILE already closed.
    file_ = nullptr;
    if (path.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

std::string escapeControls(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Doubled so that escapes stay distinct from typed text: a newline becomes \n, while a
        // typed backslash and n become \\n.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // High digit first: 0x1b gives 1 from the shift and 11 from the mask, so \x1b.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

void Log::write(Level level, std::string_view raw) {
    lines_.push_back({level, std::string(raw)});
    // Lines carry text from outside (web bodies, addresses, file names): a
    // newline or a terminal escape in them must not make a line of its own.
    const std::string line = escapeControls(raw);
    const char* tag = level == Level::Error ? "error" : "info";
    // consoleErrorsOnly_ only narrows console_; with console_ off, errors stay off the console
    // too.
    if (console_ && (!consoleErrorsOnly_ || level == Level::Error))
        std::fprintf(level == Level::Error ? stderr : stdout, "[%s] %.*s\n", tag, static_cast<int>(line.size()),
                     line.data());
    if (file_) {
        auto now = std::chrono::system_clock::now();
        std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::fprintf(file_, "%s [%s] %.*s\n", stamp, tag, static_cast<int>(line.size()), line.data());
        std::fflush(file_);
    }
}

bool Log::contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

bool Log::containsError(std::string_view text) const {
    for (auto& l : lines_)
        if (l.level == Level::Error && l.text.find(text) != std::string::npos) return true;
    return false;
}

namespace {
std::string xdg(const char* var, const char* fallback) {
    // An empty variable counts as unset. Without HOME either, the path starts at the current
    // folder, as in ./.local/state/throttle.
    if (const char* v = std::getenv(var); v && *v) return std::string(v) + "/throttle";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/" + fallback + "/throttle";
}
}  // namespace

std::string defaultStateDir() { return xdg("XDG_STATE_HOME", ".local/state"); }
std::string defaultDataDir() { return xdg("XDG_DATA_HOME", ".local/share"); }

}  // namespace services_impl
