/*
 * Calls back for initialize, load and show through one queue, so a listener runs from a later
 * poll, not inside the call that took it. Loads and shows are independent: a show checks
 * initialization, the screen and the current fill, not whether its unit was loaded. An accepted
 * show holds showing_ until its close callback runs, after a delay or once finishShow queues it.
 */
#include "services/sim_video_ad_network.h"

#include <utility>

namespace services_impl {

void SimulatedVideoAdNetwork::initialize(std::string_view appId, bool testMode, VideoInitListener listener) {
    appId_ = std::string(appId);
    testMode_ = testMode;
    // The delay is fixed here, but initFailure_ is read on delivery, so changing it meanwhile
    // changes the result.
    queue_.after(latency_, [this, l = std::move(listener)] {
        if (initFailure_) {
            if (l.onInitializationFailed) l.onInitializationFailed(*initFailure_, "simulated initialization failure");
            return;
        }
        initialized_ = true;
        if (l.onInitializationComplete) l.onInitializationComplete();
    });
}

void SimulatedVideoAdNetwork::load(std::string_view unitId, VideoLoadListener listener) {
    std::string unit(unitId);
    loads_.push_back(unit);
    // Copied now, so a later setFill leaves this pending load as it was.
    AdFill fill = fill_;
    queue_.after(latency_, [unit, fill, l = std::move(listener)] {
        if (fill == AdFill::Fill) {
            if (l.onLoaded) l.onLoaded(unit);
        } else if (l.onFailedToLoad) {
            if (fill == AdFill::Error)
                l.onFailedToLoad(unit, VideoLoadError::InternalError, "simulated internal error");
            else
                l.onFailedToLoad(unit, VideoLoadError::NoFill, "No fill for ad unit " + unit);
        }
    });
}

void SimulatedVideoAdNetwork::show(std::string_view unitId, VideoShowListener listener) {
    std::string unit(unitId);
    shows_.push_back(unit);
    // The queued callback copies what it needs, because it outlives this call's locals.
    auto fail = [&](VideoShowError e, std::string message) {
        queue_.after(0, [unit, e, message, l = listener] {
            if (l.onShowFailure) l.onShowFailure(unit, e, message);
        });
    };
    if (!initialized_) return fail(VideoShowError::NotInitialized, "the network is not initialized");
    if (showing_) return fail(VideoShowError::AlreadyShowing, "another ad is showing");
    if (fill_ == AdFill::Error) return fail(VideoShowError::InternalError, "simulated internal error");
    if (fill_ != AdFill::Fill) return fail(VideoShowError::NotReady, "ad unit " + unit + " is not ready");
    // Taken before the start event, so a second show before the next poll gets AlreadyShowing.
    showing_ = unit;
    // Taken after the checks, so a refused show does not use up the chosen outcome.
    const VideoShowCompletionState state = next_->take() == ShowOutcome::Complete ? VideoShowCompletionState::Completed
                                                                                  : VideoShowCompletionState::Skipped;
    queue_.after(0, [this, unit, l = listener] {
        if (pauseHook_) pauseHook_(true);
        if (l.onShowStart) l.onShowStart(unit);
    });
    auto close = [this, unit, l = std::move(listener)](VideoShowCompletionState how) {
        // Cleared before the listener runs, so it can ask for another show from onShowComplete.
        showing_.reset();
        if (l.onShowComplete) l.onShowComplete(unit, how);
        if (pauseHook_) pauseHook_(false);
    };
    if (playerCloses_)
        pendingClose_ = std::move(close);
    else
        queue_.after(showSeconds_, [close = std::move(close), state] { close(state); });
}

bool SimulatedVideoAdNetwork::finishShow(ShowOutcome outcome) {
    if (!pendingClose_) return false;
    VideoShowCompletionState how =
        outcome == ShowOutcome::Complete ? VideoShowCompletionState::Completed : VideoShowCompletionState::Skipped;
    // Emptying pendingClose_ makes a second finishShow return false, though showing_ stays set
    // until the poll.
    queue_.after(0, [close = std::exchange(pendingClose_, {}), how] { close(how); });
    return true;
}

}  // namespace services_impl
