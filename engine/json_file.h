// Reading the content's JSON files strictly.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

// Content JSON keeps each object's keys in the order written, so values are
// read, and their errors listed, in the author's order.
using ContentJson = nlohmann::ordered_json;

// The whole file parsed; on failure null, with `error` saying
// "<path>: cannot be read", "<path>: invalid JSON at line L, column C: ..."
// or that a key is given twice in one object (which the parser alone would
// let pass, keeping the last).
std::optional<ContentJson> readJsonFile(const std::string& path, std::string& error);

// What an author wrote, short enough for a message: 1.5, "Mainmenu", an array of 2, an object, null.
std::string describeJson(const ContentJson& v);

}  // namespace engine
