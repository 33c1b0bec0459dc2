// The secondary ad network as the desktop and headless hosts run it. Units
// are shown by id (the network fetches them itself): a show with inventory
// starts at once and completes after its running time, completed or skipped
// as QA chose; with no inventory or an error it reports a show failure.
// Listener calls come from poll() on the main thread, timed on unscaled time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/video_ad_network.h"
#include "services/due_queue.h"
#include "services/sim_ad_network.h"

namespace services_impl {

class SimulatedVideoAdNetwork final : public VideoAdNetwork {
public:
    // --- configuration ---
    void setFill(AdFill fill) { fill_ = fill; }
    void setLatency(double seconds) { latency_ = seconds; }
    void setShowSeconds(double seconds) { showSeconds_ = seconds; }
    void setNextShow(NextShow* shared) { next_ = shared ? shared : &ownNext_; }
    void setNextOutcome(ShowOutcome o) { next_->outcome = o; }
    // Initialisation fails with this kind (none: it succeeds).
    void setInitFailure(std::optional<VideoInitializationError> e) { initFailure_ = e; }
    void setTimeSource(std::function<double()> now) { queue_.setTimeSource(std::move(now)); }
    void setAppPauseHook(std::function<void(bool paused)> hook) { pauseHook_ = std::move(hook); }
    // A player at a window: a show stays on screen until finishShow, which
    // reports it completed or skipped as the player chose.
    void setPlayerCloses(bool on) { playerCloses_ = on; }
    // Ends the show held open at the next poll; false when none is.
    bool finishShow(ShowOutcome outcome);

    // --- observation ---
    bool initialized() const { return initialized_; }
    const std::string& appId() const { return appId_; }
    bool testMode() const { return testMode_; }
    const std::vector<std::string>& shows() const { return shows_; }
    const std::vector<std::string>& loads() const { return loads_; }
    // The unit on screen now, if any.
    const std::optional<std::string>& showing() const { return showing_; }

    // --- VideoAdNetwork ---
    void initialize(std::string_view appId, bool testMode, VideoInitListener listener) override;
    void load(std::string_view unitId, VideoLoadListener listener) override;
    void show(std::string_view unitId, VideoShowListener listener) override;
    void poll() override { queue_.poll(); }
    // A new process: nothing queued is delivered and the network must be initialised again.
    void restart() {
        queue_.clear();
        showing_.reset();
        pendingClose_ = {};
        initialized_ = false;
    }

private:
    DueQueue queue_;
    AdFill fill_ = AdFill::Fill;
    double latency_ = 0.25;
    double showSeconds_ = 0.5;
    NextShow ownNext_;
    NextShow* next_ = &ownNext_;
    std::optional<VideoInitializationError> initFailure_;
    std::function<void(bool)> pauseHook_;
    bool initialized_ = false;
    std::string appId_;
    bool testMode_ = false;
    std::vector<std::string> shows_;
    std::vector<std::string> loads_;
    std::optional<std::string> showing_;
    bool playerCloses_ = false;
    std::function<void(VideoShowCompletionState)> pendingClose_;
};

}  // namespace services_impl
