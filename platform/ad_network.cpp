/*
 * Turns banner positions and network errors into text.
 */
#include "platform/ad_network.h"

const char* adPositionName(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return "Top";
        case AdPosition::Bottom:
            return "Bottom";
        case AdPosition::TopLeft:
            return "TopLeft";
        case AdPosition::TopRight:
            return "TopRight";
        case AdPosition::BottomLeft:
            return "BottomLeft";
        case AdPosition::BottomRight:
            return "BottomRight";
        case AdPosition::Center:
            return "Center";
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn about
    // an unnamed position.
    return "?";
}

std::string AdError::toString() const {
    // An empty domain drops its label too: code 3 with "No fill" gives "Code: 3, Message: No
    // fill".
    return "Code: " + std::to_string(code) + ", Message: " + message + (domain.empty() ? "" : ", Domain: " + domain);
}

std::string FormError::toString() const { return "FormError " + std::to_string(errorCode) + ": " + message; }
