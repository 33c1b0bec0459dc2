// Which downloaded or configured addresses the game may hand to the platform to open.
#pragma once

#include <string_view>

// True for an absolute http or https address with a host and no spaces or
// control characters; anything else (another scheme, a bare word) must not be opened.
bool isWebAddress(std::string_view url);

// The text without the blanks and line ends around it.
std::string_view trimmedLink(std::string_view text);
