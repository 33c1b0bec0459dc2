// The one place that assembles a headless app: platform adapters, a save
// store, the developer log, the runtime, the screens of the content folders
// and the device clock. `throttle run`, `throttle play` and the autoplay
// all build their app through it, so a subsystem added here (the physics
// world, simulated ad networks, web answers) reaches every headless run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "platform/prefs_store.h"
#include "services/headless.h"
#include "services/log.h"

class DebugLog;

namespace services_impl {
class MemoryPrefs;
class SqlitePrefs;
}  // namespace services_impl

namespace tools {

class HeadlessHost;

// A subsystem that plugs into every headless host (physics, ad networks, web).
class HostExtension {
public:
    virtual ~HostExtension() = default;
    // Fill in the adapters this extension serves, before the runtime is made.
    virtual void provide(Services& adapters) { (void)adapters; }
    // The runtime exists and its services are installed (e.g. setPhysics).
    virtual void attach(engine::Runtime& runtime) { (void)runtime; }
    // The app is about to quit and start again as a new process over the same store.
    virtual void relaunching() {}
};

using HostExtensionFactory = std::function<std::unique_ptr<HostExtension>(HeadlessHost& host)>;
// Every host made after this call gets an instance of the extension, in the
// order registered. Call it from a static initialiser beside the extension.
bool registerHostExtension(std::string name, HostExtensionFactory factory);

// A save store as its opener made it, with what the opener knows of its kind:
// the one in memory whose keys can be listed, or the file it keeps them in.
struct OpenedStore {
    OpenedStore(std::nullptr_t = nullptr) {}
    // A store of a kind the host cannot list (`dump` shows no keys).
    OpenedStore(std::unique_ptr<PrefsStore> s) : store(std::move(s)) {}
    OpenedStore(std::unique_ptr<services_impl::MemoryPrefs> s);
    OpenedStore(std::unique_ptr<services_impl::SqlitePrefs> s);

    std::unique_ptr<PrefsStore> store;
    services_impl::MemoryPrefs* memory = nullptr;
    std::string file;  // the store's database file; empty when it has none
};

struct HostOptions {
    // Screen folders, registered in order (a later folder's screen replaces an earlier one of the same name).
    std::vector<std::string> contentDirs;
    // Opens the save store once the log exists; empty (or returning null)
    // gives an empty in-memory store: a new install.
    std::function<OpenedStore(DebugLog& log)> openStore;
    // Log lines also go to the console: none, errors only, or every line.
    enum class Console { Quiet, Errors, All } console = Console::Errors;
    // Appended to when not empty (e.g. <state dir>/throttle.log).
    std::string logFile;
    // Last say over the adapters before the runtime is made (the window host's sound).
    std::function<void(Services&)> adapt;
};

class HeadlessHost {
public:
    // The first screen of the game.
    static constexpr const char* kFirstScreen = "Splash";

    explicit HeadlessHost(HostOptions options = {});
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    engine::Runtime& runtime() { return *runtime_; }
    PrefsStore& prefs() { return *store_.store; }
    // The save store when it lives in memory, else null.
    services_impl::MemoryPrefs* memoryPrefs() const { return store_.memory; }
    // The save store's database file; empty when it has none or its kind is unknown.
    const std::string& storeFile() const { return store_.file; }
    services_impl::Log& log() { return log_; }
    services_impl::MemoryAnalytics& analytics() { return analytics_; }
    services_impl::DeviceClock& deviceClock() { return deviceClock_; }
    services_impl::HeadlessAppShell& app() { return app_; }
    services_impl::RecordingAudio& audio() { return audio_; }
    // The extension registered under `name`, or null.
    HostExtension* extension(const std::string& name) const;

    // Registers the screens of one more folder; errors of files that cannot be read go to the log.
    bool addContent(const std::string& dir);
    // Problems met while registering content since the host was made.
    const std::vector<std::string>& contentErrors() const { return contentErrors_; }

    // Loads the first screen; false when it cannot be loaded (the log says why).
    bool launch(const std::string& firstScreen = kFirstScreen);
    // Replaces the current screen by a registered one now, launching the app if it was not.
    bool load(const std::string& screen);
    // Quit hooks, store committed, process state reset, first screen again.
    bool relaunch(const std::string& firstScreen = kFirstScreen);
    bool launched() const { return launched_; }
    // The app goes to the background (true) or comes back. In the background
    // no frame runs, as on a device, but the device clock goes on with frame() and run().
    void pause(bool paused);
    bool paused() const { return paused_; }
    // One frame of `seconds` real time; the device clock runs on with it.
    void frame(float seconds = 1.0f / 60.0f);
    // Frames at 60 per second for `seconds` of real time.
    void run(float seconds);

    // Real seconds run since the host was made, relaunches included: the device clock's time source.
    double elapsed() const { return elapsed_; }
    // Where log lines and analytics events of the current launch begin.
    std::size_t logMark() const { return logMark_; }
    std::size_t eventMark() const { return eventMark_; }

private:
    Services adapters();

    services_impl::RecordingAudio audio_;
    services_impl::Quality quality_;
    services_impl::HeadlessAppShell app_;
    services_impl::ControlScheme scheme_;
    services_impl::MaterialLibrary materials_;
    services_impl::MemoryAnalytics analytics_;
    services_impl::Log log_;
    services_impl::DeviceClock deviceClock_;
    services_impl::NoWeb web_;
    OpenedStore store_;
    std::vector<std::pair<std::string, std::unique_ptr<HostExtension>>> extensions_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::vector<std::string> contentErrors_;
    double elapsed_ = 0;  // real seconds run, across relaunches: the device clock's source
    bool launched_ = false;
    bool paused_ = false;
    std::size_t logMark_ = 0, eventMark_ = 0;
};

}  // namespace tools
