/*
 * Runs the game in an SDL window with an OpenGL 3.3 context: each pass gathers input, steps the
 * game, draws it and shows the picture. WindowHost::start builds a Session that owns the window,
 * the context and the renderers, and frame drives it in a fixed order: beginFrame, events,
 * movement, game step, ads, links, drawing, screenshots, swap, endFrame. Mouse and fingers meet in
 * pressAt, moveTo and releaseAt, where a press is offered to the ads, then the driving controls,
 * then the UI. The session's played clock times the scripted clicks, holds, screenshot and frame
 * report. runWindow wraps it all as start, loop and stop.
 */
#include "desktop/window_host.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "ads/WebLink.h"
#include "desktop/ad_overlay.h"
#include "desktop/driving_controls.h"
#include "desktop/effects_renderer.h"
#include "desktop/gl.h"
#include "desktop/scene_renderer.h"
#include "desktop/spline_view.h"
#include "desktop/ui_renderer.h"
#include "engine/render_components.h"
#include "engine/runtime.h"
#include "engine/ui_layout.h"
#include "platform/app_shell.h"
#include "platform/graphics_quality.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "platform/vehicle_controller.h"
#include "services/headless.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace desktop {
namespace {

// Translates a physical key to the name the game's input knows it by. Null means the game is not
// told of the key, and onKey then drops it.
const char* keyName(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_LEFT:
            return "LeftArrow";
        case SDL_SCANCODE_RIGHT:
            return "RightArrow";
        case SDL_SCANCODE_UP:
            return "UpArrow";
        case SDL_SCANCODE_DOWN:
            return "DownArrow";
        case SDL_SCANCODE_SPACE:
            return "Space";
        case SDL_SCANCODE_ESCAPE:
            return "Escape";
        case SDL_SCANCODE_LCTRL:
            return "LeftControl";
        case SDL_SCANCODE_LALT:
            return "LeftAlt";
        case SDL_SCANCODE_W:
            return "W";
        case SDL_SCANCODE_A:
            return "A";
        case SDL_SCANCODE_S:
            return "S";
        case SDL_SCANCODE_D:
            return "D";
        case SDL_SCANCODE_LSHIFT:
            return "LeftShift";
        default:
            return nullptr;
    }
}

// Climbs from the object to the nearest slider, so a press on a child such as a handle works the
// slider around it. A null object gives null.
Slider* sliderOf(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* s = o->getComponent<Slider>()) return s;
    return nullptr;
}

// Reads the frame that was just drawn, so it has to run before the buffers are swapped: after a
// swap the back buffer's content is undefined.
bool saveScreenshot(const std::string& path, int w, int h) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::vector<unsigned char> flipped(px.size());
    // OpenGL returns the bottom row first and PNG wants the top row first, so the rows are copied
    // in reverse: with h = 3, output row 0 comes from row 2.
    for (int y = 0; y < h; ++y)
        std::copy_n(&px[static_cast<std::size_t>(h - 1 - y) * w * 4], w * 4,
                    &flipped[static_cast<std::size_t>(y) * w * 4]);
    // The error is dropped here on purpose of flow: if the folder could not be made, writing the
    // file fails and the result says so.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return stbi_write_png(path.c_str(), w, h, 4, flipped.data(), w * 4) != 0;
}

// Escape off Android is the pause key: the gameplay screen's own pause button.
void pauseGame(const Scene& scene) {
    std::vector<Component*> all;
    scene.allComponents(all, false);
    // The controller is found by its registered class name, so this file needs no header of it.
    // With no such class registered the lookup is null and the key does nothing.
    const ClassInfo* controller = ClassRegistry::instance().byName("GameController");
    for (Component* c : all)
        if (controller && controller->isInstance(*c)) {
            // Only the first controller found is called; the return keeps a second one from
            // pausing again.
            callMethod(*c, "gamePause", CallArg::none());
            return;
        }
}

// The on-screen driving controls show while the player drives: the HUD is
// up, the game runs, and a vehicle's engine is on.
bool drivingNow(engine::Runtime& rt) {
    // Each test below can only say no, and the checks on the scene come first because the later
    // ones look objects up in it.
    const Scene* scene = services().scene;
    if (!scene || rt.screens().activeSceneName() != "Gameplay") return false;
    // A time scale of zero is a paused game. Without a clock service the game counts as running.
    if (services().clock && services().clock->timeScale() <= 0) return false;
    SceneObject* hud = scene->find("Canvas/HUD");
    if (!hud || !hud->activeInHierarchy()) return false;
    // A panel over the HUD wants the player's attention, not the pedals.
    for (const char* panel : {"Canvas/Objective", "Canvas/PauseMenu", "Canvas/LevelComplete", "Canvas/LevelFailed",
                              "Canvas/FuelPanel", "Canvas/RepairPanel", "Canvas/Loading"})
        if (SceneObject* o = scene->find(panel); o && o->activeInHierarchy()) return false;
    // One vehicle with its engine on is enough, whichever it is.
    for (VehicleController* v : scene->findObjectsOfType<VehicleController>())
        if (v->engineRunning()) return true;
    return false;
}

// The nitro key: the HUD's boost button, as a tap on it would press it.
void pressNitro() {
    // Going through the button keeps its own conditions in force: a hidden, disabled or
    // non-interactable boost button makes the key do nothing.
    const Scene* scene = services().scene;
    SceneObject* boost = scene ? scene->find("Canvas/HUD/Boost") : nullptr;
    Button* b = boost && boost->activeInHierarchy() ? boost->getComponent<Button>() : nullptr;
    if (b && b->enabled() && b->interactable) b->click();
}

// Takes its own copy because it sorts, and the caller's list must stay in frame order. An even
// count gives the upper of the two middle values: 10, 12, 14, 20 gives v[2] = 14.
float median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Queues a move, a press and a release as SDL events, so a scripted click takes the same path as a
// real one. The coordinates are window units, as SDL reports them; the handlers scale them to
// pixels.
void pushClick(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(x), e.motion.y = static_cast<int>(y);
    SDL_PushEvent(&e);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        // Zeroed, so its source is not SDL's touch-mouse id and onMouseButton does not discard it.
        SDL_Event b{};
        b.type = type;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = static_cast<int>(x), b.button.y = static_cast<int>(y);
        SDL_PushEvent(&b);
    }
}

// SDL's video, timer and gamepad subsystems, for as long as this lives. The
// sound has a subsystem of its own (SdlAudio) and may outlive the window.
class SdlVideo {
public:
    static constexpr Uint32 kSystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_TIMER;
    // SDL counts the users of each subsystem, so this start is matched by exactly one quit in the
    // destructor, and only if it succeeded.
    SdlVideo() : ok_(SDL_InitSubSystem(kSystems) == 0) {}
    ~SdlVideo() {
        if (!ok_) return;
        SDL_QuitSubSystem(kSystems);
        // SDL as a whole shuts down only when no subsystem is left, so sound that is still playing
        // keeps running after the window has gone.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

// These deleters need no null check, because unique_ptr does not call its deleter for a null
// pointer.
struct WindowClose {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
// SDL's context handle is a plain void pointer, which is why ContextHandle is a unique_ptr to
// void.
struct ContextDelete {
    void operator()(void* gl) const { SDL_GL_DeleteContext(gl); }
};
struct PadClose {
    void operator()(SDL_GameController* p) const { SDL_GameControllerClose(p); }
};
using WindowHandle = std::unique_ptr<SDL_Window, WindowClose>;
using ContextHandle = std::unique_ptr<void, ContextDelete>;
using PadHandle = std::unique_ptr<SDL_GameController, PadClose>;

// Dear ImGui with its SDL and OpenGL back ends, over a current context.
class ImGuiFrontend {
public:
    // The ImGui context must exist before either back end starts, and the destructor undoes the
    // three steps in reverse.
    ImGuiFrontend(SDL_Window* window, SDL_GLContext gl) {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        // Without a file name ImGui neither reads nor writes its window settings on disk.
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_ImplSDL2_InitForOpenGL(window, gl);
        // The shader version matches the 3.3 core context that openWindow asks for; change them
        // together.
        ImGui_ImplOpenGL3_Init("#version 330 core");
    }
    ~ImGuiFrontend() {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    ImGuiFrontend(const ImGuiFrontend&) = delete;
    ImGuiFrontend& operator=(const ImGuiFrontend&) = delete;
};

// A renderer with init and shutdown, shut down with its owner once started.
template <class Renderer>
class Initialised : public Renderer {
public:
    Initialised() = default;
    // Runs before the Renderer base is destroyed, so shutdown still finds the renderer whole.
    ~Initialised() {
        if (started_) Renderer::shutdown();
    }
    Initialised(const Initialised&) = delete;
    Initialised& operator=(const Initialised&) = delete;
    bool start() {
        // Set before init, so a renderer whose init failed is shut down too; shutdown therefore
        // has to cope with a half-built one.
        started_ = true;
        return Renderer::init();
    }

private:
    bool started_ = false;
};

SDL_Window* openWindow(const WindowOptions& opt) {
    // Touch and mouse stay apart: fingers drive the controls one each, the mouse is one more pointer.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The attributes take effect when the window and its context are made, so they are set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // High DPI lets the drawable hold more pixels than the window has units, which is why
    // beginFrame works out pxScale.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return SDL_CreateWindow("throttle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt.width, opt.height, flags);
}

// The keys, the pad's stick and triggers and the held test keys, as the two driving axes.
struct Movement {
    // Both run from -1 to 1: right and forward are positive, left and back negative.
    float horizontal = 0, vertical = 0;
};
// Stands for the mouse wherever a finger id is expected, so both kinds of pointer share pressAt,
// moveTo and releaseAt.
constexpr long kMouse = -1;
}  // namespace

bool displayAvailable() {
    // A variable that is set but empty counts as no display.
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

// Everything a started window holds. Members are declared in the order they
// are made, so they close in reverse: the renderers before the context,
// the context before the window, the window before SDL.
struct WindowHost::Session {
    // The other two initialisers read the member opt, not the parameter that was moved from. That
    // works because opt is declared first and is therefore initialised first.
    explicit Session(WindowOptions o) : opt(std::move(o)), debug(opt.debugOverlay), heldKeys(opt.holds.size(), 0) {}

    WindowOptions opt;
    SdlVideo sdl;
    WindowHandle window;
    ContextHandle gl;
    std::optional<ImGuiFrontend> imgui;
    Initialised<SceneRenderer> scene;
    Initialised<EffectsRenderer> effects;
    UiRenderer ui;
    PadHandle pad;
    DrivingControls controls;
    AdOverlay ads;

    // This frame's window and the pointers over it.
    int w = 0, h = 0;
    // Drawable pixels for one window unit: a drawable 2560 wide in a window of 1280 gives 2.
    float pxScale = 1;
    // In drawable pixels, the unit of the layout, the pointer and the drawing, not in SDL's window
    // units.
    Vector2 windowSize;
    // Empty until the first beginFrame, which rebuilds it for the current size; pointer events
    // rely on it and so must come after.
    std::optional<engine::UiLayout> layout;
    // As it stood at the start of the frame; the input handlers use this value throughout the
    // events.
    bool driving = false;
    PointerState pointer;
    long uiPointer = kMouse;  // the mouse or the finger that presses the UI
    float wheel = 0;
    Vector2 mouseDelta;

    bool running = true, debug = false, shotRequested = false;
    std::size_t linksOpened = 0;    // of the app shell's opened links, those handed to the browser
    std::vector<float> frameTimes;  // of the current screen, at most the last 600
    // With graphics turns: each variant's frames of the current screen, and
    // how many of them drew no world.
    std::vector<std::vector<float>> turnTimes;
    std::vector<int> turnBlanks;
    std::size_t turnFrame = 0, turn = 0;
    std::string lastScreen;
    std::size_t nextClick = 0;
    // Whether each scripted hold was on in the previous frame, so that movement can tell its start
    // and its end.
    std::vector<char> heldKeys;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    // played waits for fromScreen when one is given; adTime counts from the first frame
    // regardless.
    double played = 0, adTime = 0;
    // Once set it stays set, so leaving the starting screen does not stop the clock.
    bool clockStarted = false;

    bool open();
    void beginFrame(engine::Runtime& rt);
    void handle(const SDL_Event& e, engine::Runtime& rt);
    void onKey(const SDL_KeyboardEvent& key, engine::InputState& input);
    void onMouseButton(const SDL_MouseButtonEvent& button, engine::Runtime& rt);
    void onFinger(const SDL_TouchFingerEvent& finger, engine::Runtime& rt);
    void pressAt(long id, Vector2 at, engine::Runtime& rt);
    void moveTo(long id, Vector2 at);
    void releaseAt(long id, Vector2 at, engine::Runtime& rt);
    void dragSlider(Vector2 at);
    Movement movement(engine::InputState& input);
    void noteScreen(const std::string& screen);
    void draw(engine::Runtime& rt, float dt, const std::string& screen);
    void drawDebug(engine::Runtime& rt, float dt, const std::string& screen);
    void takeScreenshots();
    void endFrame(std::chrono::steady_clock::time_point frameStart, const std::string& screen);
};

// Each step needs the one before it. On a failure it just returns, and the members made so far
// close with the session.
bool WindowHost::Session::open() {
    if (!sdl.ok()) {
        std::fprintf(stderr, "throttle: no window (%s)\n", SDL_GetError());
        return false;
    }
    window.reset(openWindow(opt));
    if (!window) {
        std::fprintf(stderr, "throttle: no window (%s)\n", SDL_GetError());
        return false;
    }
    gl.reset(SDL_GL_CreateContext(window.get()));
    if (!gl) {
        std::fprintf(stderr, "throttle: no OpenGL 3.3 context (%s)\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window.get(), gl.get());
    // Asks for swaps that wait for the display's refresh. Where the driver does so, that wait is
    // part of the times endFrame records.
    SDL_GL_SetSwapInterval(1);
    imgui.emplace(window.get(), gl.get());
    // A failure here is reported but not fatal: the window still opens.
    if (!scene.start()) std::fprintf(stderr, "throttle: the world's shaders did not build\n");
    effects.start();
    ui.init(opt.fontPath.c_str());
    for (const std::string& dir : opt.contentDirs) ui.addContentDir(dir);
    // Takes the first controller that opens. If none does, one plugged in later is picked up by
    // the device-added event.
    for (int i = 0; i < SDL_NumJoysticks() && !pad; ++i)
        if (SDL_IsGameController(i)) pad.reset(SDL_GameControllerOpen(i));
    return true;
}

WindowHost::WindowHost(engine::Runtime& rt, WindowParts parts, std::function<void(float)> step)
    : rt_(rt), parts_(parts), step_(std::move(step)) {}

WindowHost::~WindowHost() { stop(); }

bool WindowHost::start(const WindowOptions& options) {
    // A second start while the window is open changes nothing, and its options are ignored.
    if (session_) return true;
    auto session = std::make_unique<Session>(options);
    // The session is still local here, so a failed open destroys it and leaves the host as it was,
    // ready for another start.
    if (!session->open()) return false;
    // Particles and skid marks go into the world's own target, against its depth, before it is resolved.
    EffectsRenderer& effects = session->effects;
    // The callback keeps a reference to the session's effects. Moving the unique_ptr below does
    // not move the Session itself, so the reference stays valid.
    session->scene.setOverlay([&effects, &rt = rt_](const ViewInfo& v) {
        effects.draw(*services().scene, v.viewProj, v.eye, v.width, v.height, v.preset.particleShare,
                     rt.clock().deltaTime(), rt.clock().unscaledDeltaTime());
    });
    // The bot closes no overlay: its ads end by themselves, as headless.
    if (!options.botDriven) session->ads.attach(parts_.ads, parts_.videoAds);
    session_ = std::move(session);
    return true;
}

// The runtime quits first, while the window and the OpenGL context still exist for whatever it
// does on the way out. A repeated call, such as the destructor's after runWindow, does nothing.
void WindowHost::stop() {
    if (!session_) return;
    rt_.quit();
    session_.reset();
}

void WindowHost::Session::beginFrame(engine::Runtime& rt) {
    // Clicks go out in list order and one that is not due holds back those behind it, so the list
    // should be sorted by time: with times 2 and 1, both fire at 2. They are queued before frame
    // polls, so they are handled in the same frame.
    while (nextClick < opt.clicks.size() && played >= opt.clicks[nextClick].after) {
        pushClick(opt.clicks[nextClick].x, opt.clicks[nextClick].y);
        ++nextClick;
    }
    // The wheel and mouse movement add up over a frame's events, so they are cleared before the
    // polling starts.
    wheel = 0;
    mouseDelta = {};
    SDL_GL_GetDrawableSize(window.get(), &w, &h);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window.get(), &ww, &wh);
    pxScale = ww > 0 ? static_cast<float>(w) / ww : 1.0f;
    windowSize = {static_cast<float>(w), static_cast<float>(h)};
    layout.emplace(windowSize);
    driving = drivingNow(rt) && !ads.active();
    // Once the controls are hidden, a finger still resting on a pedal must not go on driving.
    if (!driving) controls.releaseAll();
    controls.layout(windowSize, services().vehicles ? services().vehicles->mobileControlScheme() : 0);
}

// A press or drag on a slider sets its value from the pointer's place along it.
void WindowHost::Session::dragSlider(Vector2 at) {
    // Follows the object the press started on, not the one under the pointer, so a drag that
    // leaves the slider keeps working it.
    if (Slider* s = sliderOf(pointer.pressed)) {
        engine::UiRect r = layout->rectOf(s->gameObject());
        // A slider at x = 100, 200 wide, with the pointer at 150 gives t = 0.25; over a range of 0
        // to 10 that sets 2.5. Past either end the value stays at that end, and the minimum width
        // of 1 avoids a division by zero.
        float t = std::clamp((at.x - r.x) / std::max(1.0f, r.width), 0.0f, 1.0f);
        s->setValue(s->minValue + t * (s->maxValue - s->minValue));
    }
}

void WindowHost::Session::pressAt(long id, Vector2 at, engine::Runtime& rt) {
    // An active ad takes the whole press, so nothing beneath it can be hit.
    if (ads.active()) {
        ads.press(at, windowSize);
        return;
    }
    // A press taken by a pedal never becomes the UI pointer, so one finger can drive while another
    // works a button.
    if (driving && controls.press(id, at)) return;
    if (pointer.down) return;  // one pointer at a time works the UI
    uiPointer = id;
    pointer.position = at;
    pointer.down = true;
    pointer.pressed = layout->hitTest(rt.world(), at).object;
    dragSlider(at);
}

void WindowHost::Session::moveTo(long id, Vector2 at) {
    // The controls hear of every pointer's moves, since several fingers may hold them at once; the
    // UI follows only its own.
    controls.move(id, at);
    if (id != uiPointer) return;
    pointer.position = at;
    if (pointer.down) dragSlider(at);
}

void WindowHost::Session::releaseAt(long id, Vector2 at, engine::Runtime& rt) {
    // Comes before the early return, so a finger on a pedal is let go even though it is not the
    // UI's pointer.
    controls.release(id);
    if (id != uiPointer || !pointer.down) return;
    pointer.down = false;
    // The hit test is repeated at the place of release: sliding off a button before letting go
    // cancels the click.
    SceneObject* hit = layout->hitTest(rt.world(), at).object;
    Button* pressed = buttonOf(pointer.pressed);
    // A click is a press and release on the same button.
    if (pressed && buttonOf(hit) == pressed) pressed->click();
    pointer.pressed = nullptr;
}

// The window's own keys come first, then an ad's claim on Escape, then nitro, and the game's input
// last.
void WindowHost::Session::onKey(const SDL_KeyboardEvent& key, engine::InputState& input) {
    const bool down = key.type == SDL_KEYDOWN;
    const SDL_Scancode sc = key.keysym.scancode;
    if (down && sc == SDL_SCANCODE_F3) debug = !debug;
    if (down && sc == SDL_SCANCODE_F12) shotRequested = true;
    // If the ad overlay used the key, the game must not pause as well.
    if (sc == SDL_SCANCODE_ESCAPE && down && !key.repeat && ads.back()) return;
    // Space does not stop here: it also reaches the game below as a key of its own.
    if ((sc == SDL_SCANCODE_SPACE || sc == SDL_SCANCODE_N) && down && !key.repeat && driving) pressNitro();
    const char* k = keyName(sc);
    if (!k) return;
    // Off Android Escape never reaches the input as a key, since pausing replaces it; with the
    // android option it is passed on like the others.
    if (sc == SDL_SCANCODE_ESCAPE && !opt.android) {
        if (down && !key.repeat) pauseGame(*services().scene);
    } else if (!key.repeat) {
        // Key repeats are dropped, so a held key is one press and one release.
        input.setKey(k, down);
    }
}

void WindowHost::Session::onMouseButton(const SDL_MouseButtonEvent& button, engine::Runtime& rt) {
    // SDL can also report touches as mouse events; onFinger already handles them, so they would
    // count twice.
    if (button.which == SDL_TOUCH_MOUSEID) return;
    // The game numbers its buttons left 0, right 1, middle 2; any further button counts as 1.
    int b = button.button == SDL_BUTTON_LEFT ? 0 : button.button == SDL_BUTTON_MIDDLE ? 2 : 1;
    bool down = button.type == SDL_MOUSEBUTTONDOWN;
    rt.input().setPointer(b, down);
    Vector2 at{button.x * pxScale, button.y * pxScale};
    // The game hears of every button, but only the left one presses the UI, the controls and the
    // ads.
    if (b != 0) return;
    if (down)
        pressAt(kMouse, at, rt);
    else
        releaseAt(kMouse, at, rt);
}

void WindowHost::Session::onFinger(const SDL_TouchFingerEvent& finger, engine::Runtime& rt) {
    long id = static_cast<long>(finger.fingerId);
    // SDL gives finger places as fractions of the window, so they are scaled by the drawable size:
    // 0.5 of a width of 1920 is 960.
    Vector2 at{finger.x * w, finger.y * h};
    if (finger.type == SDL_FINGERDOWN) {
        pressAt(id, at, rt);
        // Asked after pressAt, because that is what decides whether this finger becomes the UI's
        // pointer.
        if (uiPointer == id) rt.input().setPointer(0, true);
    } else if (finger.type == SDL_FINGERMOTION) {
        moveTo(id, at);
    } else {
        // The game's pointer goes up before releaseAt, which may run a button's click.
        if (uiPointer == id) rt.input().setPointer(0, false);
        releaseAt(id, at, rt);
    }
}

void WindowHost::Session::handle(const SDL_Event& e, engine::Runtime& rt) {
    switch (e.type) {
        case SDL_QUIT:
            running = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The release of a held finger may never arrive once the focus is gone, so the
                // controls are let go here.
                controls.releaseAll();
                rt.pause(true);
            }
            // A full-screen ad keeps the game paused behind it until it closes.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !ads.active()) rt.pause(false);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            onKey(e.key, rt.input());
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // Several motions can arrive in one frame, so they are summed. SDL's y grows
            // downwards, so it is negated to make upward movement positive.
            mouseDelta = mouseDelta + Vector2{static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)};
            moveTo(kMouse, {e.motion.x * pxScale, e.motion.y * pxScale});
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B && driving) pressNitro();
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START && !ads.active()) pauseGame(*services().scene);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Only the first pad is used; another one plugged in beside it is ignored.
            if (!pad) pad.reset(SDL_GameControllerOpen(e.cdevice.which));
            break;
        case SDL_MOUSEWHEEL:
            wheel += static_cast<float>(e.wheel.y) * 0.1f;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            onMouseButton(e.button, rt);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            onFinger(e.tfinger, rt);
            break;
        default:
            break;
    }
}

Movement WindowHost::Session::movement(engine::InputState& input) {
    // The axes are read from the keys' current state rather than from events, so opposite keys
    // held together cancel out to 0.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    Movement m;
    m.horizontal = (keys[SDL_SCANCODE_RIGHT] || keys[SDL_SCANCODE_D] ? 1.0f : 0.0f) -
                   (keys[SDL_SCANCODE_LEFT] || keys[SDL_SCANCODE_A] ? 1.0f : 0.0f);
    m.vertical = (keys[SDL_SCANCODE_UP] || keys[SDL_SCANCODE_W] ? 1.0f : 0.0f) -
                 (keys[SDL_SCANCODE_DOWN] || keys[SDL_SCANCODE_S] ? 1.0f : 0.0f);
    // Later sources override earlier ones: the pad beats the keys once it leaves its dead zone,
    // and the scripted holds beat both.
    if (pad) {
        float sx = SDL_GameControllerGetAxis(pad.get(), SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
        float rt2 = SDL_GameControllerGetAxis(pad.get(), SDL_CONTROLLER_AXIS_TRIGGERRIGHT) / 32767.0f;
        float lt = SDL_GameControllerGetAxis(pad.get(), SDL_CONTROLLER_AXIS_TRIGGERLEFT) / 32767.0f;
        if (std::fabs(sx) > 0.15f) m.horizontal = sx;
        // The triggers work against each other: right fully down and left halfway gives 1 - 0.5 =
        // 0.5.
        if (rt2 > 0.1f || lt > 0.1f) m.vertical = rt2 - lt;
        // Written each frame from both sources together, so letting go of the pad's button while
        // Shift is held keeps the key down.
        input.setKey("LeftShift",
                     keys[SDL_SCANCODE_LSHIFT] || SDL_GameControllerGetButton(pad.get(), SDL_CONTROLLER_BUTTON_A) != 0);
    }
    for (std::size_t i = 0; i < opt.holds.size(); ++i) {
        const WindowOptions::Hold& hold = opt.holds[i];
        // The end is exclusive: a hold from 2 to 3 is on at 2.0 and off at 3.0.
        const bool on = played >= hold.from && played < hold.to;
        // Sent only when the hold starts or ends, so that it does not overwrite the key in every
        // other frame.
        if (hold.key == "LeftShift" && on != (heldKeys[i] != 0)) input.setKey("LeftShift", on);
        if (hold.key == "Space" && on && !heldKeys[i] && driving) pressNitro();
        // Stored before the early continue, otherwise the end of a hold would never be noticed.
        heldKeys[i] = on;
        if (!on) continue;
        if (hold.key == "UpArrow") m.vertical = 1;
        if (hold.key == "DownArrow") m.vertical = -1;
        if (hold.key == "LeftArrow") m.horizontal = -1;
        if (hold.key == "RightArrow") m.horizontal = 1;
    }
    return m;
}

void WindowHost::Session::noteScreen(const std::string& screen) {
    // Everything below runs only on a change of screen, so each screen's timings start afresh.
    if (screen == lastScreen) return;
    if (opt.printScreens) {
        std::printf("throttle: screen %s\n", screen.c_str());
        // Flushed so that a program reading the output through a pipe sees the line at once.
        std::fflush(stdout);
    }
    lastScreen = screen;
    if (screen == opt.fromScreen) clockStarted = true;
    frameTimes.clear();
    // This is also where the per-variant lists get their size; draw and endFrame check their index
    // against it.
    turnTimes.assign(opt.graphicsTurns.size(), {});
    turnFrame = 0;
    turnBlanks.assign(opt.graphicsTurns.size(), 0);
}

void WindowHost::Session::drawDebug(engine::Runtime& rt, float dt, const std::string& screen) {
    ImDrawList& fg = *ImGui::GetForegroundDrawList();
    int splines = 0;
    // Splines are projected with the active camera's view, so without a camera none are drawn and
    // the count stays 0.
    if (SceneObject* cam = scene.activeCamera())
        if (auto* c = cam->getComponent<engine::Camera>())
            splines = drawSplineOverlays(*services().scene, scene.viewProjection(), c->fieldOfView, windowSize, fg);
    char line[256];
    // The median covers a frame's work, while the fps comes from the time between frames and so
    // includes the cap's wait. A line too long for the buffer is cut, not overrun.
    std::snprintf(line, sizeof line,
                  "%s  |  frame %.2f ms median (%.0f fps)  |  %d meshes  |  %zu objects  |  %d splines", screen.c_str(),
                  median(frameTimes), dt > 0 ? 1.0f / dt : 0.0f, scene.drawnMeshes(), rt.world().objectCount(),
                  splines);
    fg.AddRectFilled({0, 0}, {static_cast<float>(w), 34}, IM_COL32(0, 0, 0, 170));
    fg.AddText(ui.font(), 24, {8, 4}, IM_COL32(255, 255, 255, 255), line);
}

void WindowHost::Session::draw(engine::Runtime& rt, float dt, const std::string& screen) {
    // A level given in the options wins over the game's own setting; with neither, level 4 is
    // used.
    int quality = opt.graphics >= 0 ? opt.graphics : services().quality ? services().quality->qualityLevel() : 4;
    bool bare = opt.bareFrame;
    if (!opt.graphicsTurns.empty()) {
        // 15 frames each, so that a busy moment of the machine hits every variant alike.
        turn = (turnFrame++ / 15) % opt.graphicsTurns.size();
        quality = opt.graphicsTurns[turn];
        // Level 0 stands for the bare frame, a plain clear without world or widgets, as a baseline
        // to compare the others with.
        bare = quality == 0;
    }
    bool blank = false;
    if (bare) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glClearColor(0.1f, 0.1f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        blank = !scene.draw(*services().scene, w, h, presetFor(quality)) || scene.drawnMeshes() == 0;
    }
    // A screen's first frame may come before its camera is enabled.
    if (turn < turnBlanks.size() && blank && turnFrame > 1) ++turnBlanks[turn];
    // The two back ends must begin their frame before ImGui does, since they supply its size, time
    // and input.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (!bare)
        ui.draw(rt.world(), w, h, pointer, scene.viewProjection(), scene.activeCamera(), rt.clock().unscaledTime());
    ImDrawList& fg = *ImGui::GetForegroundDrawList();
    // Asked again rather than taken from the start of the frame, because the game step may have
    // opened a panel or an ad since.
    if (drivingNow(rt) && !ads.active()) controls.draw(fg, ui.font());
    // Later additions to the same list cover earlier ones: the ads lie over the controls, and the
    // debug bar over both.
    ads.draw(fg, ui.font(), windowSize);
    if (debug) drawDebug(rt, dt, screen);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void WindowHost::Session::takeScreenshots() {
    // A negative time turns the timed picture off.
    bool timedShot = opt.screenshotAfter >= 0 && played >= opt.screenshotAfter;
    if (!shotRequested && !timedShot) return;
    std::string path =
        timedShot ? opt.screenshotFile : opt.dataDir + "/screenshot-" + std::to_string(std::time(nullptr)) + ".png";
    if (saveScreenshot(path, w, h)) std::printf("throttle: saved %s\n", path.c_str());
    shotRequested = false;
    // The timed picture ends the run, while one taken with F12 lets it go on.
    if (timedShot) running = false;
}

void WindowHost::Session::endFrame(std::chrono::steady_clock::time_point frameStart, const std::string& screen) {
    // The counter covers the whole frame's work (input, game, drawing, swap), not the cap's wait.
    const float ms = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - frameStart).count();
    frameTimes.push_back(ms);
    // Dropping the oldest keeps the median to recent play. The per-variant lists below are not
    // capped.
    if (frameTimes.size() > 600) frameTimes.erase(frameTimes.begin());
    if (turn < turnTimes.size()) turnTimes[turn].push_back(ms);
    // A negative time means no report. The report is printed once, because it also ends the run.
    if (opt.frameReportAfter >= 0 && played >= opt.frameReportAfter && !opt.graphicsTurns.empty()) {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        for (std::size_t i = 0; i < opt.graphicsTurns.size() && i < turnTimes.size(); ++i) {
            const int level = opt.graphicsTurns[i];
            // Level 1 is low, 2 and 3 are medium, 4 and above high.
            const char* name = level == 0 ? "bare" : level <= 1 ? "low" : level <= 3 ? "medium" : "high";
            std::printf("median frame %.2f ms over %zu frames on %s (%dx%d, %s) for %s, %d blank\n",
                        median(turnTimes[i]), turnTimes[i].size(), screen.c_str(), w, h,
                        renderer ? renderer : "unknown renderer", name, turnBlanks[i]);
        }
        running = false;
    } else if (opt.frameReportAfter >= 0 && played >= opt.frameReportAfter) {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::printf("median frame %.2f ms over %zu frames on %s (%dx%d, %s)\n", median(frameTimes), frameTimes.size(),
                    screen.c_str(), w, h, renderer ? renderer : "unknown renderer");
        running = false;
    }
}

// Plays one whole frame and returns false when the loop should end. A quit found among the events
// still lets the frame finish; the session stays open until stop.
bool WindowHost::frame() {
    if (!session_) return false;
    Session& s = *session_;
    const auto frameStart = std::chrono::steady_clock::now();
    s.beginFrame(rt_);
    for (SDL_Event e; SDL_PollEvent(&e);) {
        // ImGui sees each event first but does not hold it back: the session handles them all.
        ImGui_ImplSDL2_ProcessEvent(&e);
        s.handle(e, rt_);
    }
    engine::InputState& input = rt_.input();
    // Called under the bot as well: its axes are then not used, but scripted holds of Shift and
    // Space act inside it.
    const Movement m = s.movement(input);
    if (!s.opt.botDriven) {
        input.setAxis("Horizontal", m.horizontal);
        input.setAxis("Vertical", m.vertical);
        input.setAxis("Mouse X", s.mouseDelta.x * 0.1f);
        input.setAxis("Mouse Y", s.mouseDelta.y * 0.1f);
        input.setAxis("Mouse ScrollWheel", s.wheel);
        input.setPointerPosition(s.pointer.position);
    }
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - s.last).count();
    s.last = now;
    // Tilt on a desktop: the steering keys or stick lean the "device".
    if (!s.opt.botDriven) s.controls.apply(input, m.horizontal, std::min(dt, 0.1f));
    // A frame longer than a tenth of a second plays as one: the game slows rather than jumps.
    const float played = std::min(dt, 0.1f);
    if (step_)
        step_(played);
    else
        rt_.frame(played);
    // The test and measurement clock starts with its screen, whatever the load took.
    // It counts the play the game saw, so that a click or a picture timed
    // for a moment of the game lands on it on a slow machine too; under the
    // bot it is its frames' game time, so that runs which draw at different
    // speeds measure the same stretch of the game.
    if (s.opt.fromScreen.empty() || s.clockStarted) s.played += s.opt.botDriven ? 1.0 / 60.0 : played;
    // The ads' countdowns run on the same capped time as the game: a stalled
    // frame does not skip a video's last seconds, and a click timed for a
    // moment of play lands at the same point of the countdown on a busy machine.
    s.ads.update(s.adTime += played);
    if (services().app && services().app->quitRequested()) s.running = false;
    // Follows the game step, so a link opened in this frame goes out in this frame.
    openLinks();
    // Read after the step, which may have changed the screen; noteScreen then resets the timings
    // before this frame is drawn and counted.
    const std::string screen = rt_.screens().activeSceneName();
    s.noteScreen(screen);
    s.draw(rt_, dt, screen);
    s.takeScreenshots();
    SDL_GL_SwapWindow(s.window.get());
    s.endFrame(frameStart, screen);
    if (s.opt.fpsCap > 0 && !s.opt.botDriven) {
        // Measured from just before the game step. With a cap of 60 the budget is 16.7 ms; after
        // 10 ms spent, 6.7 remain and the delay is cut to 6 whole milliseconds.
        float spent = std::chrono::duration<float>(std::chrono::steady_clock::now() - now).count();
        float budget = 1.0f / static_cast<float>(s.opt.fpsCap);
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0f));
    }
    return s.running;
}

// Links the game opened go to the system's browser, web addresses only, whoever asked.
void WindowHost::openLinks() {
    if (!parts_.shell) return;
    // A reference, so the loop advances the session's own count. Each link is tried once: a
    // refused or failed one is passed over, not repeated in the next frame.
    std::size_t& opened = session_->linksOpened;
    for (const auto& urls = parts_.shell->openedUrls(); opened < urls.size(); ++opened)
        if (isWebAddress(urls[opened]) && SDL_OpenURL(urls[opened].c_str()) != 0)
            std::fprintf(stderr, "throttle: cannot open %s: %s\n", urls[opened].c_str(), SDL_GetError());
}

// Blocks until the window closes. Returns 1 if it could not be opened and 0 after a normal end;
// the step function, when empty, leaves the runtime to play its own frames.
int runWindow(engine::Runtime& rt, const WindowOptions& options, WindowParts parts,
              const std::function<void(float)>& step) {
    WindowHost host(rt, parts, step);
    if (!host.start(options)) return 1;
    while (host.frame()) {
    }
    host.stop();
    return 0;
}

}  // namespace desktop
