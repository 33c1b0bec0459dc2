/*
 * Turns the ad network's error and completion values into fixed text for the log. Each function is
 * a plain switch that returns a string literal, so callers never free the result and may keep the
 * pointer.
 */
#include "platform/video_ad_network.h"

// The argument's type picks the overload. InternalError and InvalidArgument read the same for
// initialisation, load and show, so a log line must name the stage itself.
const char* videoErrorName(VideoInitializationError e) {
    switch (e) {
        case VideoInitializationError::Unknown:
            return "Unknown";
        case VideoInitializationError::InternalError:
            return "InternalError";
        case VideoInitializationError::InvalidArgument:
            return "InvalidArgument";
        case VideoInitializationError::AdBlockerDetected:
            return "AdBlockerDetected";
    }
    // Reached only by a value outside the enum, such as a bad cast; "?" keeps that apart from the
    // real member Unknown. With no default case, compilers can warn when a new member lacks a
    // name.
    return "?";
}

const char* videoErrorName(VideoLoadError e) {
    switch (e) {
        case VideoLoadError::Unknown:
            return "Unknown";
        case VideoLoadError::InitializeFailed:
            return "InitializeFailed";
        case VideoLoadError::InternalError:
            return "InternalError";
        case VideoLoadError::InvalidArgument:
            return "InvalidArgument";
        case VideoLoadError::NoFill:
            return "NoFill";
        case VideoLoadError::Timeout:
            return "Timeout";
    }
    return "?";
}

// NotInitialized and NotReady exist only for shows; Timeout is shared with loads.
const char* videoErrorName(VideoShowError e) {
    switch (e) {
        case VideoShowError::Unknown:
            return "Unknown";
        case VideoShowError::NotInitialized:
            return "NotInitialized";
        case VideoShowError::NotReady:
            return "NotReady";
        case VideoShowError::VideoPlayerError:
            return "VideoPlayerError";
        case VideoShowError::InvalidArgument:
            return "InvalidArgument";
        case VideoShowError::NoConnection:
            return "NoConnection";
        case VideoShowError::AlreadyShowing:
            return "AlreadyShowing";
        case VideoShowError::InternalError:
            return "InternalError";
        case VideoShowError::Timeout:
            return "Timeout";
    }
    return "?";
}

// Unknown is the last member here, not the first as in the error enums, so a zero value prints
// "Skipped".
const char* videoCompletionName(VideoShowCompletionState s) {
    switch (s) {
        case VideoShowCompletionState::Skipped:
            return "Skipped";
        case VideoShowCompletionState::Completed:
            return "Completed";
        case VideoShowCompletionState::Unknown:
            return "Unknown";
    }
    return "?";
}
