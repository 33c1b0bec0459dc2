// The simulated ad networks' shown ads, drawn over the game as a phone
// would show them: a full-screen interstitial whose close button appears
// after a few seconds, a rewarded video counting down (closing it before the
// end skips the reward), the app-open ad with its continue button, the
// consent form as a dialog, and the loaded banners at their anchors.
//
// The networks hold what they show open until the player closes it (their
// player-closes mode); the overlay tells them how it was closed. While a
// full-screen ad or the form is up, every press goes to the overlay.
#pragma once

#include <optional>
#include <string>

#include "engine/ui_layout.h"
#include "platform/math.h"

struct ImDrawList;
struct ImFont;

namespace services_impl {
class SimulatedAdNetwork;
class SimulatedVideoAdNetwork;
}  // namespace services_impl

namespace desktop {

class AdOverlay {
public:
    enum class Kind { Interstitial, Rewarded, AppOpen, ConsentForm };

    // Seconds before an interstitial can be closed, a rewarded video is
    // earned, and the app-open ad offers to continue.
    static constexpr double kInterstitialCloseAfter = 3.0;
    static constexpr double kRewardedSeconds = 5.0;
    static constexpr double kAppOpenCloseAfter = 1.0;

    // The simulated networks among the installed services (either may be
    // null: nothing of it is drawn); puts them in player-closes mode.
    void attach(services_impl::SimulatedAdNetwork* primary, services_impl::SimulatedVideoAdNetwork* secondary);

    // Follows what the networks show; `now` is the window's seconds of play,
    // each frame counting at most 0.1 s (the countdowns run while the game
    // is paused behind the ad).
    void update(double now);
    // A full-screen ad or the form is on screen.
    bool active() const { return shown_.has_value(); }
    std::optional<Kind> kind() const { return shown_; }
    double secondsShown() const { return active() ? now_ - since_ : 0; }
    // Whether the close (or continue, or skip) button is offered now.
    bool closable() const;

    // A press in window pixels: true when the overlay took it (always, while active).
    bool press(Vector2 at, Vector2 window);
    // The back key: closes what can be closed, as skipped; true when it was used.
    bool back();

    // Where the buttons are, for a window of this size.
    engine::UiRect closeRect(Vector2 window) const;
    engine::UiRect consentRect(Vector2 window, bool consent) const;

    void draw(ImDrawList& dl, ImFont* font, Vector2 window) const;

private:
    void close(bool completed);

    services_impl::SimulatedAdNetwork* primary_ = nullptr;
    services_impl::SimulatedVideoAdNetwork* secondary_ = nullptr;
    std::optional<Kind> shown_;
    std::string unit_;
    double since_ = 0, now_ = 0;
    bool closing_ = false;  // closed by the player; the network ends it at its next poll
};

}  // namespace desktop
