/*
 * Assembles an app that runs without a window and drives its life: launch, screen changes, pause,
 * relaunch and frames. Construction goes in a fixed order (log, store, clock, extensions,
 * adapters, runtime, content), since later steps use what earlier ones made. The runtime is handed
 * pointers to members of the host, so the host has to outlive it. Launches record how far the log
 * and the event list had grown, and frames add to the elapsed time that the device clock reads.
 */
#include "tools/headless_host.h"

#include "engine/screen_reader.h"
#include "platform/process_state.h"
#include "services/memory_prefs.h"
#include "services/sqlite_prefs.h"

namespace tools {
namespace {
// A static inside a function exists from its first use, so extensions can register from static
// initialisers of other source files, whatever order these run in.
std::vector<std::pair<std::string, HostExtensionFactory>>& extensionFactories() {
    static std::vector<std::pair<std::string, HostExtensionFactory>> f;
    return f;
}
}  // namespace

bool registerHostExtension(std::string name, HostExtensionFactory factory) {
    extensionFactories().emplace_back(std::move(name), std::move(factory));
    return true;
}

OpenedStore::OpenedStore(std::unique_ptr<services_impl::MemoryPrefs> s) : memory(s.get()) { store = std::move(s); }

OpenedStore::OpenedStore(std::unique_ptr<services_impl::SqlitePrefs> s) {
    if (s) file = s->path();
    store = std::move(s);
}

HeadlessHost::HeadlessHost(HostOptions options) {
    log_.setConsole(options.console != HostOptions::Console::Quiet);
    log_.setConsoleErrorsOnly(options.console == HostOptions::Console::Errors);
    if (!options.logFile.empty() && !log_.openFile(options.logFile))
        log_.error("cannot open the log file " + options.logFile);
    if (options.openStore) store_ = options.openStore(log_);
    // Also covers an opener that returned null. The assignment goes through OpenedStore's
    // constructor for this type, which sets memory too, so the keys can be listed.
    if (!store_.store) store_ = std::make_unique<services_impl::MemoryPrefs>();
    deviceClock_.setTimeSource(&elapsed_);

    // Factories run before runtime_ exists: a factory may use the host's log and store but must
    // not call runtime(). One that returns null adds no extension.
    for (auto& [name, make] : extensionFactories())
        if (auto ext = make(*this)) extensions_.emplace_back(name, std::move(ext));
    Services s = adapters();
    // Later writers win: an extension may replace a default adapter set in adapters(), and
    // options.adapt comes after them.
    for (auto& [name, ext] : extensions_) ext->provide(s);
    if (options.adapt) options.adapt(s);
    runtime_ = std::make_unique<engine::Runtime>(s);
    for (auto& [name, ext] : extensions_) ext->attach(*runtime_);

    for (const std::string& dir : options.contentDirs) addContent(dir);
}

HeadlessHost::~HeadlessHost() {
    // The world goes first: its components may still reach the adapters and extensions.
    runtime_.reset();
    extensions_.clear();
}

Services HeadlessHost::adapters() {
    Services s;
    s.prefs = store_.store.get();
    s.audio = &audio_;
    s.quality = &quality_;
    s.app = &app_;
    s.vehicles = &scheme_;
    s.materials = &materials_;
    s.analytics = &analytics_;
    s.log = &log_;
    s.localClock = &deviceClock_;
    s.web = &web_;
    return s;
}

HostExtension* HeadlessHost::extension(const std::string& name) const {
    for (auto& [n, ext] : extensions_)
        if (n == name) return ext.get();
    return nullptr;
}

bool HeadlessHost::addContent(const std::string& dir) {
    std::vector<std::string> errors;
    bool ok = engine::registerContentScreens(runtime_->screens(), dir, errors);
    for (auto& e : errors) log_.error(e);
    contentErrors_.insert(contentErrors_.end(), errors.begin(), errors.end());
    return ok && errors.empty();
}

bool HeadlessHost::launch(const std::string& firstScreen) {
    logMark_ = log_.lines().size();
    eventMark_ = analytics_.events().size();
    launched_ = runtime_->launch(firstScreen);
    return launched_;
}

bool HeadlessHost::load(const std::string& screen) {
    // Only a load that starts the app moves the marks; a later screen change keeps counting from
    // the launch.
    if (!launched_) {
        logMark_ = log_.lines().size();
        eventMark_ = analytics_.events().size();
    }
    if (!runtime_->screens().switchTo(screen)) return false;
    launched_ = true;
    return true;
}

bool HeadlessHost::relaunch(const std::string& firstScreen) {
    for (auto& [name, ext] : extensions_) ext->relaunching();
    paused_ = false;
    logMark_ = log_.lines().size();
    eventMark_ = analytics_.events().size();
    // A new process opens the sound device afresh: only what the game stored brings its volumes back.
    audio_ = services_impl::RecordingAudio{};
    launched_ = runtime_->relaunch(firstScreen);
    return launched_;
}

void HeadlessHost::pause(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    runtime_->pause(paused);
}

void HeadlessHost::frame(float seconds) {
    // The frame's time has passed by the time it runs, as on a device: the clock reads its end.
    elapsed_ += seconds;
    if (!paused_) runtime_->frame(seconds);
}

void HeadlessHost::run(float seconds) {
    // Rounds to whole frames: 0.51 s gives 30.6 + 0.5, cut to 31 frames.
    long long n = static_cast<long long>(seconds * 60.0f + 0.5f);
    for (long long i = 0; i < n; ++i) frame(1.0f / 60.0f);
}

}  // namespace tools
