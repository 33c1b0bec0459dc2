// Suggestions for a misspelt name: a type, field, method or command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The known names `wrong` was probably meant to be, closest first (at most
// five): case is ignored, a swap of neighbouring letters is one edit.
std::vector<std::string> closeNames(std::string_view wrong, const std::vector<std::string>& known);

// "; did you mean A, B?" for the close names, or empty when none is close.
std::string didYouMean(std::string_view wrong, const std::vector<std::string>& known);

// The same, or when nothing is close "; <label>: every, known, name".
std::string didYouMeanOrList(std::string_view wrong, const std::vector<std::string>& known, const char* label);

// "A, B, C".
std::string joinNames(const std::vector<std::string>& names);

}  // namespace engine
