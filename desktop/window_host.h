// Plays the game in a window: SDL2 window and input, OpenGL drawing, sound.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/ui_renderer.h"

namespace engine {
class Runtime;
}
namespace services_impl {
class SimulatedAdNetwork;
class SimulatedVideoAdNetwork;
class HeadlessAppShell;
}  // namespace services_impl

namespace desktop {

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool android = false;  // Escape is the system back key instead of the pause key
    int fpsCap = 60;
    float screenshotAfter = -1;  // seconds of play, then save `screenshotFile` and quit
    std::string screenshotFile;
    std::string dataDir;  // F12 screenshots go here
    std::string fontPath = WindowFont;
    std::vector<std::string> contentDirs;  // where the UI's pictures (sprites) are found

    // Test and measurement hooks (see the README's "Playing in a window").
    struct Click {
        float after = 0;     // seconds of play
        float x = 0, y = 0;  // window pixels from the top-left corner
    };
    std::string fromScreen;  // when set, the times of clicks, screenshot and frame report count from its first showing
    std::vector<Click> clicks;  // synthesized left clicks, through SDL's own event queue
    // A key held from `from` to `to` seconds of play, as if pressed: the arrows
    // and LeftShift steer, drive and handbrake; Space presses the nitro once.
    struct Hold {
        float from = 0, to = 0;
        std::string key;
    };
    std::vector<Hold> holds;
    bool debugOverlay = false;    // start with the F3 debug overlay on
    bool printScreens = false;    // "throttle: screen NAME" on stdout whenever the active screen changes
    float frameReportAfter = -1;  // seconds of play, then print the median frame time of the current screen and quit
    // The graphics quality level for this run (as services().quality takes
    // it: 1 Low, 3 Medium, 4 High); -1 follows the player's setting every frame.
    int graphics = -1;
    bool bareFrame = false;  // the baseline of the frame measurement: the window cleared, an empty UI frame
    // Variants of the frame that take turns, 15 frames each, in one run
    // (graphics levels as above, 0 the bare frame); the frame report then
    // has a line for each, of its own frames. Empty: the one variant above.
    std::vector<int> graphicsTurns;
    // The game is played by the autoplay bot through `step`: the window
    // draws and measures, but feeds no input, shows no ads and waits for no frame cap.
    bool botDriven = false;
};

// The concrete services the composition root built that the window works
// beyond their interfaces, kept typed by whoever built them. Any may be null.
struct WindowParts {
    // The simulated ad networks: the window draws what they show and the player closes it.
    services_impl::SimulatedAdNetwork* ads = nullptr;
    services_impl::SimulatedVideoAdNetwork* videoAds = nullptr;
    // The app shell: the links the game opened go on to the system's browser.
    services_impl::HeadlessAppShell* shell = nullptr;
};

// True when a window can be opened (a display is reachable).
bool displayAvailable();

// The game in a window: start it, run frames until one says to stop, stop it.
// Whatever start opened is closed by stop or the destructor, whichever comes first.
class WindowHost {
public:
    // `step` runs one frame of the given real seconds (the host's own frame,
    // so its clocks run on); without one the runtime's frame is used.
    WindowHost(engine::Runtime& rt, WindowParts parts, std::function<void(float)> step = {});
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window, its OpenGL 3.3 context, the renderers and a gamepad;
    // false when there is no window or context (said on stderr; nothing stays
    // open). A started host stays as it is.
    bool start(const WindowOptions& options);
    // One frame: input, the game's frame, drawing, the test hooks, the frame
    // cap. False once the window closed, the app quit or a test hook ended the run.
    bool frame();
    // Quits the runtime and closes what start opened; harmless when not started.
    void stop();

private:
    struct Session;
    void openLinks();
    engine::Runtime& rt_;
    WindowParts parts_;
    std::function<void(float)> step_;
    std::unique_ptr<Session> session_;
};

// Starts a window host, runs its frames to the end and stops it. Returns the
// process exit code: 1 when no window could be opened.
int runWindow(engine::Runtime& rt, const WindowOptions& options, WindowParts parts = {},
              const std::function<void(float)>& step = {});

}  // namespace desktop
