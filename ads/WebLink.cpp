/*
 * Decides whether a text is a web address by its scheme, characters and host, and strips blanks
 * from around a text. The check does no trimming itself, so a link ending in a line end fails
 * unless trimmedLink runs first.
 */
#include "ads/WebLink.h"

#include <cctype>

namespace {
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

bool isWebAddress(std::string_view url) {
    std::size_t rest;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would
    // reject them here.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    std::string_view host = url.substr(rest);
    host = host.substr(0, host.find_first_of("/?#"));
    return !host.empty() && host.front() != '@' && host.front() != ':';
}

std::string_view trimmedLink(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}
