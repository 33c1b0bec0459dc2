// Whole-game figures: the per-frame cost of the gameplay screen, the load
// time of each screen against the bare JSON parse of its file, and the peak
// memory of an autoplay run.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/goal.h"
#include "engine/json_file.h"
#include "platform/prefs_store.h"
#include "platform/scene_object.h"
#include "tools/headless_host.h"
#include "tools/level_start.h"

namespace {

std::string contentDir() { return std::string(THROTTLE_SOURCE_DIR) + "/content"; }

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The gameplay screen playing level `level` of mode 1, with the player
// holding the throttle; `fault` says why it is not that screen running.
std::unique_ptr<tools::HeadlessHost> gameplay(int level, std::string& fault) {
    tools::HostOptions o;
    o.contentDirs = {contentDir()};
    o.console = tools::HostOptions::Console::Quiet;
    auto host = std::make_unique<tools::HeadlessHost>(o);
    host->prefs().setInt("Mode", 1);
    host->prefs().setInt("Level", level + 1);
    if (!host->launch()) fault += "; the app did not launch";
    if (!host->load("Gameplay")) fault += "; the Gameplay screen did not load";
    host->runtime().input().setAxis("Vertical", 1.0f);
    host->run(1.0f);  // the start sequence and the spline prewarm are behind us
    if (!tools::pressGo(*host)) fault += "; the level's objective never offered GO";
    host->run(0.5f);
    const std::string active = host->runtime().screens().activeSceneName();
    if (active != "Gameplay") fault += "; the active screen is " + (active.empty() ? "none" : active);
    return host;
}

// What a measured stretch of frames did, so that a frame that ran nothing (no
// screen, a frozen clock) is not mistaken for a fast one.
struct Frames {
    double seconds = 1e9;  // a frame, the best round
    long long ran = 0;     // frames the runtime counted
    double played = 0;     // scaled game seconds they covered
};

Frames perFrame(tools::HeadlessHost& host, int frames) {
    Frames out;
    engine::Clock& clock = host.runtime().clock();
    for (int round = 0; round < 3; ++round) {
        const long long before = clock.frameCount();
        const double gameBefore = clock.time();
        double t0 = now();
        for (int i = 0; i < frames; ++i) host.frame(1.0f / 60.0f);
        out.seconds = std::min(out.seconds, (now() - t0) / frames);
        out.ran += clock.frameCount() - before;
        out.played += clock.time() - gameBefore;
    }
    return out;
}

// The active objects of the running screen.
int liveObjects(tools::HeadlessHost& host) {
    int n = 0;
    std::vector<SceneObject*> stack = host.runtime().world().roots();
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) continue;
        ++n;
        for (int i = 0; i < o->childCount(); ++i) stack.push_back(o->child(i));
    }
    return n;
}
}  // namespace

// Guarded: the gameplay screen loaded and is the one running, the frames ran
// and game time moved on in them (a paused or empty screen costs nothing and
// would read as met), with the physics world stepping on the first side only.
THROTTLE_GOAL(gameplay_frame) {
    std::string fault;
    auto host = gameplay(0, fault);
    constexpr int kFrames = 600;
    if (!host->runtime().physics()) fault += "; no physics world to measure with";
    const Frames withPhysics = perFrame(*host, kFrames);
    host->runtime().setPhysics(nullptr);
    const Frames rules = perFrame(*host, kFrames);
    const int objects = liveObjects(*host);
    for (const Frames* f : {&withPhysics, &rules}) {
        if (f->ran != 3 * kFrames)
            fault += "; " + std::to_string(f->ran) + " of " + std::to_string(3 * kFrames) + " frames ran";
        if (f->played < 0.9 * 3 * kFrames / 60.0) fault += "; game time stood still (" + fmt(f->played) + " s played)";
    }
    if (objects < 50) fault += "; only " + std::to_string(objects) + " active objects on the screen";
    const double frame = 1.0 / 60.0;
    reportGoal("gameplay_frame",
               fmt(rules.seconds * 1e3) + " ms (" + fmt(rules.seconds / frame * 100) + " % of 16.67 ms; with physics " +
                   fmt(withPhysics.seconds * 1e3) + " ms, " + fmt(withPhysics.seconds / frame * 100) + " %; " +
                   std::to_string(objects) + " active objects)" + fault,
               "< 0.2 ms (1.2 %), the level's screen running", fault.empty() && rules.seconds < 0.0002);
}

// The limit is what any loader pays to read the file through a standard JSON
// library (nlohmann::json, the DOM most C++ tools would use). The reader's
// own parse is printed beside it, so the share of the load that is building
// the objects, their lifecycle and the first frame stays visible.
THROTTLE_GOAL(screen_load) {
    // Rounds enough that the fastest of each side is a quiet one on a busy
    // machine: the load, several times longer than the parse, is the likelier
    // of the two to be interrupted.
    constexpr int kRounds = 15;
    tools::HostOptions o;
    o.contentDirs = {contentDir()};
    o.console = tools::HostOptions::Console::Quiet;
    tools::HeadlessHost host(o);
    host.launch();
    for (const char* name : {"Splash", "MainMenu", "PlayerSelection", "LevelSelection", "Gameplay"}) {
        std::string path = contentDir() + "/" + name + ".json";
        double parse = 1e9, load = 1e9, document = 1e9;
        std::string fault;
        std::size_t files = 0;
        for (int round = 0; round < kRounds; ++round) {
            double t0 = now();
            // The screen and every prefab it places, each file once (the levels are prefab files of their own).
            std::vector<std::string> queue = {path};
            std::set<std::string> seen = {path};
            for (std::size_t i = 0; i < queue.size(); ++i) {
                std::ifstream in(queue[i]);
                std::stringstream text;
                text << in.rdbuf();
                auto json = nlohmann::json::parse(text.str(), nullptr, false);
                if (json.is_discarded()) fault = "; nlohmann::json cannot parse " + queue[i];
                std::vector<const nlohmann::json*> walk = {&json};
                while (!walk.empty()) {
                    const nlohmann::json* j = walk.back();
                    walk.pop_back();
                    if (j->is_object()) {
                        if (auto it = j->find("prefab"); it != j->end() && it->is_string()) {
                            const std::string file = contentDir() + "/" + it->get<std::string>();
                            if (seen.insert(file).second) queue.push_back(file);
                        }
                        for (const auto& [key, value] : j->items()) walk.push_back(&value);
                    } else if (j->is_array()) {
                        for (const auto& value : *j) walk.push_back(&value);
                    }
                }
            }
            files = queue.size();
            parse = std::min(parse, now() - t0);
            t0 = now();
            std::string error;
            auto own = engine::JsonDocument::readFile(path, error);
            document = std::min(document, now() - t0);
            if (!error.empty()) fault = "; the reader cannot parse the file: " + error;
            (void)own;
            t0 = now();
            const bool loaded = host.load(name);  // read, build, lifecycle
            host.frame(1.0f / 60.0f);             // the first frame
            load = std::min(load, now() - t0);
            if (!loaded) fault = "; the screen did not load";
            if (host.runtime().screens().activeSceneName() != name)
                fault = "; the screen running after the load is \"" + host.runtime().screens().activeSceneName() + "\"";
        }
        double ratio = load / parse;
        reportGoal(std::string("screen_load ") + name,
                   fmt(load * 1e3) + " ms, " + fmt(ratio) + "x the bare parse (" + fmt(parse * 1e3) +
                       " ms with nlohmann::json, " + std::to_string(files) +
                       (files == 1 ? " file" : " files with its prefabs") +
                       "; the reader's own parse of the screen file into its document takes " + fmt(document * 1e3) +
                       " ms of the load)" + fault,
                   "<= 2x, the screen loaded", fault.empty() && ratio <= 2.0);
    }
}

THROTTLE_GOAL(autoplay_memory) {
    // The whole autoplay in a child process, so its peak is its own.
    pid_t pid = fork();
    if (pid == 0) {
        std::string exe = std::string(THROTTLE_BINARY_DIR) + "/bin/throttle";
        int null = open("/dev/null", 1);
        dup2(null, 1);
        dup2(null, 2);
        execl(exe.c_str(), exe.c_str(), "autoplay", "--quiet", "--content", contentDir().c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    double mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    reportGoal("autoplay_memory", fmt(mib) + " MiB" + (ok ? "" : " (the autoplay failed)"), "< 150 MiB",
               ok && mib < 150.0);
}
