#include "desktop/replay_button.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "desktop/sdl_audio.h"
#include "engine/runtime.h"
#include "platform/debug_log.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "tools/headless_host.h"
#include "tools/replay_session.h"

extern char** environ;

namespace desktop {

ReplayButton::ReplayButton(tools::HeadlessHost& host, const tools::DriveRecorder& recorder, std::string content,
                           SdlAudio* audio)
    : host_(host), recorder_(recorder), content_(std::move(content)), audio_(audio) {}

void ReplayButton::frame() {
    engine::Runtime& rt = host_.runtime();
    if (rt.screens().loads() != loadsSeen_) {
        loadsSeen_ = rt.screens().loads();
        bound_.reset();
        pressed_ = false;
        if (SceneObject* o = rt.world().find(kPath))
            if (Button* b = o->getComponent<Button>()) {
                b->addListener([this] { pressed_ = true; });
                bound_ = b;
            }
    }
    if (!pressed_) return;
    pressed_ = false;
    // The drive just ended is the last one kept; a press before any (a panel
    // reached without a recorded drive) has nothing to show.
    if (recorder_.written().empty()) {
        logInfo("REPLAY: no drive of this session was kept to watch");
        return;
    }
    watch(recorder_.written().back());
}

void ReplayButton::watch(const std::string& file) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    int w = 1280, h = 720;
    if (window) SDL_GetWindowSize(window, &w, &h);
    const std::string width = std::to_string(w), height = std::to_string(h);
    // Our own executable, by the kernel's word for it, with the arguments as
    // a list: no shell ever reads the file's name.
    std::vector<std::string> args = {"throttle", "replay", file,       "--content", content_,
                                     "--width",  width,    "--height", height,      "--return-at-end"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int err = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ)) {
        logError("REPLAY: could not start the replay window: " + std::string(std::strerror(err)));
        return;
    }
    const bool wasPaused = audio_ && audio_->paused();
    if (audio_) audio_->setPaused(true);
    if (window) SDL_HideWindow(window);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        SDL_PumpEvents();
        SDL_Delay(20);
    }
    // What reached the hidden window while the replay played is not the player's to act on now.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (window) {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
    }
    if (audio_) audio_->setPaused(wasPaused);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) logError("REPLAY: the replay window ended with a fault");
}

}  // namespace desktop
