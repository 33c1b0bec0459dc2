// `throttle replay FILE` in a window: the drive played again from its
// inputs over a store of its own (nothing of the player's save is read or
// written, and no ad is shown), with a choice of cameras, 0.25x to 4x,
// paused and stepped. Keys: C the next camera (chase, orbit, trackside),
// Space pause, . one frame on while paused, - and + (or the down and up
// arrows) the speed, a drag with the left button turns the orbit, Q quits.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/sdl_audio.h"
#include "desktop/window_host.h"
#include "engine/render_components.h"
#include "engine/runtime.h"
#include "platform/app_shell.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/ui_widgets.h"
#include "replay/replay_file.h"
#include "tools/command.h"
#include "tools/ghost_car.h"
#include "tools/headless_host.h"
#include "tools/replay_session.h"

namespace desktop {
namespace {

enum class View { Chase, Orbit, Trackside };
const char* viewName(View v) { return v == View::Chase ? "chase" : v == View::Orbit ? "orbit" : "trackside"; }

// Where the trackside cameras stand: every so many metres of the player's
// recorded path, off to one side and up, so that one cuts to the next as the car passes.
std::vector<Vector3> tracksideSpots(const replay::Replay& r) {
    constexpr float kEvery = 70.0f, kSide = 11.0f, kUp = 4.5f;
    std::vector<Vector3> spots;
    float run = kEvery * 0.6f;
    for (std::size_t i = 1; i < r.path.size(); ++i) {
        if (r.path[i].size() < 3 || r.path[i - 1].size() < 3) continue;
        const Vector3 a{r.path[i - 1][0], r.path[i - 1][1], r.path[i - 1][2]};
        const Vector3 b{r.path[i][0], r.path[i][1], r.path[i][2]};
        Vector3 d = b - a;
        d.y = 0;
        const float len = d.length();
        if (len < 1e-3f) continue;
        run += len;
        if (run < kEvery) continue;
        run = 0;
        const Vector3 along = d / len;
        const Vector3 side = spots.size() % 2 ? Vector3{along.z, 0, -along.x} : Vector3{-along.z, 0, along.x};
        // Ahead of the car along its way, so it drives towards the lens and past it.
        spots.push_back(b + along * (kEvery * 0.5f) + side * kSide + Vector3{0, kUp, 0});
    }
    return spots;
}

struct Viewer {
    Viewer(tools::HeadlessHost& h, const replay::Replay& replay, tools::Playback& p) : host(h), r(replay), play(p) {}

    tools::HeadlessHost& host;
    const replay::Replay& r;
    tools::Playback& play;
    SceneObject* camera = nullptr;
    SceneObject* followed = nullptr;
    Text* caption = nullptr;
    View view = View::Chase;
    float speed = 1.0f;
    bool paused = false, stepOnce = false;
    // Started from the game's REPLAY button: the drive's end holds a moment, then the game comes back.
    bool returnAtEnd = false;
    double endedFor = 0;
    double owed = 0;  // replay seconds to play before the next picture
    float orbitYaw = 30, orbitPitch = 18;
    std::vector<Vector3> spots;
    std::size_t spot = 0;
    Uint8 keysBefore[SDL_NUM_SCANCODES] = {};
    int mouseX = 0, mouseY = 0;

    void setUp(View first) {
        view = first;
        spots = tracksideSpots(r);
        engine::World& world = host.runtime().world();
        followed = r.header.cars.empty() ? nullptr : world.find(r.header.cars.front());
        // A camera above the game's own: drawn while an orbit or trackside view is chosen.
        camera = world.createObject("ReplayCamera");
        auto* cam = camera->addComponent<engine::Camera>();
        if (SceneObject* follow = world.find("FollowCamera"))
            if (auto* game = follow->getComponent<engine::Camera>()) {
                cam->clearColor = game->clearColor;
                cam->fogColor = game->fogColor;
                cam->fogDistance = game->fogDistance;
                cam->near = game->near;
                cam->far = game->far;
            }
        cam->depth = 100;
        cam->fieldOfView = 50;
        camera->setActive(view != View::Chase);
        // A root of its own is a canvas over the whole window; the caption hangs from its top edge.
        SceneObject* overlay = world.createObject("ReplayOverlay");
        SceneObject* label = world.createObject("Caption", overlay);
        auto* rect = label->addComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
        rect->pivot = {0.5f, 1.0f};
        rect->anchoredPosition = {0, -166};
        rect->sizeDelta = {700, 64};  // fits the 720 units of a window held upright, on two lines
        // A dark band under the text, so it reads over the sky and the road alike; presses go through it.
        auto* band = label->addComponent<Image>();
        band->color = {0.05f, 0.06f, 0.09f, 0.7f};
        band->raycastTarget = false;
        SceneObject* words = world.createObject("Text", label);
        auto* fill = words->addComponent<RectTransform>();
        fill->anchorMin = {0, 0};
        fill->anchorMax = {1, 1};
        fill->sizeDelta = {0, 0};
        caption = words->addComponent<Text>();
        caption->fontSize = 22;
        caption->color = {1, 0.85f, 0.2f, 1};
    }

    bool pressed(const Uint8* keys, SDL_Scancode k) const { return keys[k] && !keysBefore[k]; }

    void readInput() {
        int n = 0;
        const Uint8* keys = SDL_GetKeyboardState(&n);
        if (!keys) return;
        if (pressed(keys, SDL_SCANCODE_C)) {
            view = static_cast<View>((static_cast<int>(view) + 1) % 3);
            camera->setActive(view != View::Chase);
            if (auto* cam = camera->getComponent<engine::Camera>()) cam->fieldOfView = 50;
        }
        if (pressed(keys, SDL_SCANCODE_SPACE)) paused = !paused;
        if (pressed(keys, SDL_SCANCODE_PERIOD) && paused) stepOnce = true;
        if (pressed(keys, SDL_SCANCODE_EQUALS) || pressed(keys, SDL_SCANCODE_KP_PLUS) || pressed(keys, SDL_SCANCODE_UP))
            speed = std::min(4.0f, speed * 2);
        if (pressed(keys, SDL_SCANCODE_MINUS) || pressed(keys, SDL_SCANCODE_KP_MINUS) ||
            pressed(keys, SDL_SCANCODE_DOWN))
            speed = std::max(0.25f, speed / 2);
        if (pressed(keys, SDL_SCANCODE_Q) && services().app) services().app->quit();
        std::copy(keys, keys + std::min(n, static_cast<int>(SDL_NUM_SCANCODES)), keysBefore);
        int x = 0, y = 0;
        const Uint32 buttons = SDL_GetMouseState(&x, &y);
        if ((buttons & SDL_BUTTON_LMASK) && view == View::Orbit) {
            orbitYaw += static_cast<float>(x - mouseX) * 0.4f;
            orbitPitch = std::clamp(orbitPitch + static_cast<float>(y - mouseY) * 0.3f, 3.0f, 75.0f);
        }
        mouseX = x, mouseY = y;
    }

    // The ghost's frame measurement: a ghost of the drive a little ahead of the car, shown and hidden
    // in turns of 15 frames, each frame's whole work (input, game, drawing, swap) timed from the last.
    SceneObject* ghost = nullptr;
    double reportAfter = -1, played = 0;
    std::chrono::steady_clock::time_point last;
    std::vector<double> withGhost, without;
    long frames = 0;

    void measureGhost(float dt) {
        const auto now = std::chrono::steady_clock::now();
        if (frames > 0) {
            const double ms = std::chrono::duration<double, std::milli>(now - last).count();
            (ghost->activeSelf() ? withGhost : without).push_back(ms);
        }
        last = now;
        ++frames;
        played += dt;
        if (played >= reportAfter || play.done()) {
            auto median = [](std::vector<double> v) {
                if (v.empty()) return 0.0;
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            std::printf("ghost frames: median %.3f ms with a ghost over %zu frames, %.3f ms without over %zu\n",
                        median(withGhost), withGhost.size(), median(without), without.size());
            std::fflush(stdout);
            if (services().app) services().app->quit();
        }
        Vector3 p;
        Quaternion q;
        if (tools::ghostPoseAt(r, static_cast<double>(play.steps() + 25), p, q)) ghost->setPositionAndRotation(p, q);
        ghost->setActive((frames / 15) % 2 == 1);
    }

    void frame(float dt) {
        if (ghost) measureGhost(dt);
        readInput();
        if (!paused) {
            owed += static_cast<double>(dt) * speed;
            // A frame of the drive is played once its own time is owed: 4x plays several a picture, 0.25x one in four.
            while (!play.done() && owed >= r.frames[play.frame()]) {
                owed -= r.frames[play.frame()];
                play.next();
            }
        } else if (stepOnce && !play.done()) {
            play.next();
        }
        stepOnce = false;
        if (play.done()) owed = 0;
        if (returnAtEnd && play.done() && (endedFor += dt) > 2.0 && services().app) services().app->quit();
        aim();
        char text[200];
        std::snprintf(text, sizeof text,
                      "REPLAY  %s  %.2gx  camera: %s%s\n[C] camera  [Space] pause  [.] step  [-/+] speed  [Q] %s",
                      r.header.level.c_str(), static_cast<double>(speed), viewName(view),
                      play.done() ? "  - THE END"
                      : paused    ? "  - PAUSED"
                                  : "",
                      returnAtEnd ? "back" : "quit");
        caption->text = text;
    }

    void aim() {
        if (!followed || view == View::Chase) return;
        const Vector3 car = followed->position() + Vector3{0, 1.0f, 0};
        if (view == View::Orbit) {
            const float yaw = orbitYaw * mathf::degToRad, pitch = orbitPitch * mathf::degToRad;
            const float d = 13.0f;
            const Vector3 at = car + Vector3{std::sin(yaw) * std::cos(pitch) * d, std::sin(pitch) * d,
                                             std::cos(yaw) * std::cos(pitch) * d};
            camera->setPositionAndRotation(at, Quaternion::lookRotation(car - at));
            return;
        }
        if (spots.empty()) return;
        // The nearest camera to the car films it; it cuts to the next once the car is nearer that one.
        auto dist = [&](std::size_t i) { return Vector3::distance(spots[i], car); };
        while (spot + 1 < spots.size() && dist(spot + 1) < dist(spot)) ++spot;
        while (spot > 0 && dist(spot - 1) < dist(spot) * 0.5f) --spot;
        camera->setPositionAndRotation(spots[spot], Quaternion::lookRotation(car - spots[spot]));
        // The lens zooms to keep the car about a third of the picture's height at any distance.
        if (auto* cam = camera->getComponent<engine::Camera>())
            cam->fieldOfView =
                std::clamp(2 * std::atan(4.0f / std::max(1.0f, dist(spot))) * mathf::radToDeg, 8.0f, 50.0f);
    }
};

int watchReplay(const replay::Replay& r, const std::string& content, const std::vector<std::string>& argsIn) {
    if (!displayAvailable()) return -1;
    std::vector<std::string> args = argsIn;
    WindowOptions w;
    w.width = std::atoi(takeOption(args, "--width", "1280").c_str());
    w.height = std::atoi(takeOption(args, "--height", "720").c_str());
    const std::string cameraName = takeOption(args, "--camera", "chase");
    const float speed = static_cast<float>(std::atof(takeOption(args, "--speed", "1").c_str()));
    // SECONDS FILE, wherever the option stands among the others.
    if (auto at = std::find(args.begin(), args.end(), "--screenshot-after"); at != args.end()) {
        if (args.end() - at < 3) {
            std::fprintf(stderr, "replay: --screenshot-after takes SECONDS FILE\n");
            return 2;
        }
        w.screenshotAfter = static_cast<float>(std::atof(at[1].c_str()));
        w.screenshotFile = at[2];
        args.erase(at, at + 3);
    }
    const std::string ghostReport = takeOption(args, "--ghost-frame-report");
    const std::string graphics = takeOption(args, "--graphics");
    const bool returnAtEnd = takeFlag(args, "--return-at-end");
    if (!graphics.empty()) w.graphics = graphics == "low" ? 1 : graphics == "medium" ? 3 : 4;
    const View first = cameraName == "orbit" ? View::Orbit : cameraName == "trackside" ? View::Trackside : View::Chase;
    if (cameraName != "chase" && first == View::Chase) {
        std::fprintf(stderr, "replay: --camera takes chase, orbit or trackside, not '%s'\n", cameraName.c_str());
        return 2;
    }
    if (!args.empty()) {
        std::fprintf(stderr, "replay: unknown argument '%s'\n", args.front().c_str());
        return 2;
    }
    w.contentDirs = {content};
    SdlAudio audio(content + "/sounds");
    tools::HostOptions o;
    o.contentDirs = {content};
    o.console = tools::HostOptions::Console::Errors;
    o.adapt = [&](Services& s) { s.audio = &audio; };
    // No store opener: the replay runs over a store in memory that goes with it.
    tools::HeadlessHost host(std::move(o));
    tools::Playback play(host, r);
    std::string error;
    if (!play.start(error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 2;
    }
    Viewer viewer{host, r, play};
    viewer.setUp(first);
    viewer.speed = std::clamp(speed, 0.25f, 4.0f);
    viewer.returnAtEnd = returnAtEnd;
    if (!ghostReport.empty()) {
        const SceneObject* car = viewer.followed;
        viewer.ghost = car ? tools::makeGhost(host.runtime().world(), *car) : nullptr;
        if (!viewer.ghost) {
            std::fprintf(stderr, "replay: the drive's car draws nothing to copy for a ghost\n");
            return 2;
        }
        viewer.reportAfter = std::atof(ghostReport.c_str());
        w.fpsCap = 0;  // the frame's work, not the cap's wait
    }
    return runWindow(host.runtime(), w, {}, [&](float dt) { viewer.frame(dt); });
}

[[maybe_unused]] const bool registered = tools::registerWindowReplay(&watchReplay);

}  // namespace
}  // namespace desktop
