// The secondary ad network: one app id, units shown by id, and listeners
// told how each initialisation, load and show went.
//
// Listener calls come from poll(), which the runtime calls once per frame on
// the main thread. A listener is a set of slots; one that reaches a
// component must guard it with a Ref.
#pragma once

#include <functional>
#include <string>
#include <string_view>

enum class VideoInitializationError { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class VideoLoadError { Unknown, InitializeFailed, InternalError, InvalidArgument, NoFill, Timeout };
enum class VideoShowError {
    Unknown,
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    InternalError,
    Timeout
};
enum class VideoShowCompletionState { Skipped, Completed, Unknown };

// Member names, as the log prints them.
const char* videoErrorName(VideoInitializationError e);
const char* videoErrorName(VideoLoadError e);
const char* videoErrorName(VideoShowError e);
const char* videoCompletionName(VideoShowCompletionState s);

struct VideoInitListener {
    std::function<void()> onInitializationComplete;
    std::function<void(VideoInitializationError, const std::string& message)> onInitializationFailed;
};

struct VideoLoadListener {
    std::function<void(const std::string& unitId)> onLoaded;
    std::function<void(const std::string& unitId, VideoLoadError, const std::string& message)> onFailedToLoad;
};

struct VideoShowListener {
    std::function<void(const std::string& unitId, VideoShowError, const std::string& message)> onShowFailure;
    std::function<void(const std::string& unitId)> onShowStart;
    std::function<void(const std::string& unitId)> onShowClick;
    std::function<void(const std::string& unitId, VideoShowCompletionState)> onShowComplete;
};

class VideoAdNetwork {
public:
    virtual ~VideoAdNetwork() = default;
    // testMode serves test ads under the live app id.
    virtual void initialize(std::string_view appId, bool testMode, VideoInitListener listener) = 0;
    virtual void load(std::string_view unitId, VideoLoadListener listener) = 0;
    // A unit may be shown without a load: the network fetches it itself.
    virtual void show(std::string_view unitId, VideoShowListener listener) = 0;
    // Called once per frame by the runtime: delivers what is due.
    virtual void poll() = 0;
};
