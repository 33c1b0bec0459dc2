#include "engine/json_file.h"

#include <fstream>
#include <set>
#include <sstream>

namespace engine {
namespace {

// "line 3, column 7" of a byte offset into the text.
std::string lineColumn(const std::string& text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::optional<ContentJson> readJsonFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // The parser keeps the last of two equal keys; an author who wrote both
    // meant one of them, so say so instead of guessing.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    auto watch = [&](int, nlohmann::ordered_json::parse_event_t event, ContentJson& parsed) {
        if (event == nlohmann::ordered_json::parse_event_t::object_start) keys.emplace_back();
        if (event == nlohmann::ordered_json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        if (event == nlohmann::ordered_json::parse_event_t::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second &&
            duplicate.empty())
            duplicate = parsed.get<std::string>();
        return true;
    };
    try {
        ContentJson doc = ContentJson::parse(text, watch);
        if (!duplicate.empty()) {
            error = path + ": the key \"" + duplicate + "\" is given twice in one object";
            return std::nullopt;
        }
        return doc;
    } catch (const ContentJson::parse_error& e) {
        std::string why = e.what();
        auto at = why.find("syntax error");
        if (at != std::string::npos) why = why.substr(at);
        // The parser reports the byte after the one it could not take.
        std::size_t byte = e.byte > 0 ? e.byte - 1 : 0;
        error = path + ": invalid JSON at " + lineColumn(text, byte) + ": " + why;
        return std::nullopt;
    }
}

std::string describeJson(const ContentJson& v) {
    if (v.is_null()) return "null";
    if (v.is_object()) return "an object";
    if (v.is_array()) return "an array of " + std::to_string(v.size());
    std::string s = v.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

}  // namespace engine
