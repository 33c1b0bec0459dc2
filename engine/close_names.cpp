/*
 * Ranks known names by their likeness to a misspelt one and words the result as the tail of an
 * error message. closeNames does the comparing, in lower case, and returns the names as they were
 * spelt; the other functions format its answer or fall back to the full list.
 */
#include "engine/close_names.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower needs a value in unsigned char range; a negative char would be undefined behaviour.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits between two names, a swap of neighbours counting as one.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the cost of turning the first i letters of a into the first j of b.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // "tiem" against "time" costs 1 through this step instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::vector<std::string> closeNames(std::string_view wrong, const std::vector<std::string>& known) {
    std::string w = lower(wrong);
    std::vector<std::pair<std::size_t, std::string>> scored;
    for (const auto& k : known) {
        std::string l = lower(k);
        std::size_t d = editDistance(w, l);
        std::size_t prefix = 0;
        while (prefix < w.size() && prefix < l.size() && w[prefix] == l[prefix]) ++prefix;
        // Any one test is enough. A nine-letter name may be 3 edits off, "timeScale" finds "timer"
        // by four shared letters, and "time" finds "deltaTime" by containment.
        bool close = d <= std::max<std::size_t>(1, w.size() / 3) ||
                     (prefix >= 4 && prefix + 2 >= std::min(w.size(), l.size())) ||
                     (w.size() >= 4 && l.find(w) != std::string::npos);
        if (close) scored.emplace_back(d, k);
    }
    // Pairs sort by distance, then by name, which keeps ties in a stable order.
    std::sort(scored.begin(), scored.end());
    std::vector<std::string> out;
    for (auto& [d, k] : scored)
        if (out.size() < 5) out.push_back(k);
    return out;
}

std::string didYouMean(std::string_view wrong, const std::vector<std::string>& known) {
    std::string out;
    for (const auto& n : closeNames(wrong, known)) out += (out.empty() ? "; did you mean " : ", ") + n;
    return out.empty() ? out : out + "?";
}

std::string didYouMeanOrList(std::string_view wrong, const std::vector<std::string>& known, const char* label) {
    std::string close = didYouMean(wrong, known);
    if (!close.empty() || known.empty()) return close;
    return std::string("; ") + label + ": " + joinNames(known);
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace engine
