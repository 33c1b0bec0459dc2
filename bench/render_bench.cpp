// The frame in a window: the game's first level driven by the autoplay bot
// at 1280 x 720 under Xvfb, drawn on High, Medium and Low and as the bare
// frame (the window cleared, an empty UI frame) of the same run of the
// game. The four take turns every 15 frames in one process over the same
// drive, so a busy moment of the machine hits all of them alike, and each
// median comes from that variant's own frames.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/goal.h"

namespace {

namespace fs = std::filesystem;

struct Variant {
    const char* name;
    bool seen = false;
    double ms = 0;
    int frames = 0, blank = 0;
};

struct Run {
    std::vector<Variant> variants{{"high"}, {"medium"}, {"low"}, {"bare"}};
    std::string screen, renderer, why;
    int width = 0, height = 0;
};

// One `throttle play` run under its own X server: the medians of each
// variant's frames over the 15 s of Gameplay that follow the level's first showing.
Run playTurns(const fs::path& dataDir) {
    const std::string cmd =
        "xvfb-run -a -s '-screen 0 1280x720x24' env SDL_AUDIODRIVER=dummy XDG_STATE_HOME='" + dataDir.string() +
        "' '" THROTTLE_BINARY_DIR "/bin/throttle' play --content '" THROTTLE_SOURCE_DIR "/content' --data-dir '" +
        dataDir.string() +
        "' --width 1280 --height 720 --autoplay --from-screen Gameplay --frame-report 15 "
        "--graphics-turns high,medium,low,bare 2>&1";
    Run r;
    std::string out;
    {
        std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
        if (!p) {
            r.why = "cannot start the game";
            return r;
        }
        std::array<char, 512> buf;
        while (fgets(buf.data(), buf.size(), p.get())) out += buf.data();
    }
    for (std::size_t at = out.find("median frame "); at != std::string::npos; at = out.find("median frame ", at + 1)) {
        const std::string line = out.substr(at, out.find('\n', at) - at);
        double ms = 0;
        int frames = 0, w = 0, h = 0;
        char screen[64] = {0};
        if (std::sscanf(line.c_str(), "median frame %lf ms over %d frames on %63s (%dx%d, ", &ms, &frames, screen, &w,
                        &h) != 5)
            continue;
        // "... (WxH, RENDERER) for NAME, N blank": the renderer's name has brackets of its own.
        const std::size_t forAt = line.rfind(") for ");
        if (forAt == std::string::npos) continue;
        const std::size_t from = line.find(", ", line.find(" (")) + 2;
        char name[16] = {0};
        int blank = 0;
        if (std::sscanf(line.c_str() + forAt, ") for %15[a-z], %d blank", name, &blank) != 2) continue;
        for (Variant& v : r.variants)
            if (std::string(v.name) == name) v = {v.name, true, ms, frames, blank};
        r.screen = screen;
        r.renderer = forAt > from ? line.substr(from, forAt - from) : "an unnamed renderer";
        r.width = w, r.height = h;
    }
    if (r.screen.empty())
        r.why = "no frame report (" + (out.empty() ? std::string("no output") : out.substr(0, out.find('\n'))) + ")";
    else if (r.screen != "Gameplay")
        r.why = "the level was not reached (the report is of " + r.screen + ")";
    else if (r.width != 1280 || r.height != 720)
        r.why = "the window was " + std::to_string(r.width) + "x" + std::to_string(r.height);
    return r;
}

}  // namespace

THROTTLE_GOAL(render_frame) {
    const std::string name = "render_frame";
    const std::string target =
        "High <= 16.7 ms and <= 8x the bare frame (judged with 8 or more cores), Low <= 0.6x High";
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        reportGoal(name, "not measured: xvfb-run is not installed", target, false);
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("throttle-render-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const Run r = playTurns(dir);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!r.why.empty()) {
        reportGoal(name, "not measured: " + r.why, target, false);
        return;
    }
    // Every variant must have drawn the world in each of its frames, and as many frames as the others.
    int most = 0;
    for (const Variant& v : r.variants) most = std::max(most, v.frames);
    std::string unfair;
    for (const Variant& v : r.variants) {
        if (!v.seen)
            unfair += std::string(unfair.empty() ? "" : "; ") + v.name + " was not reported";
        else if (v.blank > 0)
            unfair +=
                std::string(unfair.empty() ? "" : "; ") + v.name + " drew " + std::to_string(v.blank) + " blank frames";
        else if (v.frames < 100 || v.frames + 15 < most)
            unfair +=
                std::string(unfair.empty() ? "" : "; ") + v.name + " drew only " + std::to_string(v.frames) + " frames";
    }
    const double high = r.variants[0].ms, medium = r.variants[1].ms, low = r.variants[2].ms, bare = r.variants[3].ms;
    const double overBare = bare > 0 ? high / bare : 0, lowShare = high > 0 ? low / high : 0;
    const unsigned cores = std::thread::hardware_concurrency();
    const bool judged = cores >= 8;
    const bool met = unfair.empty() && high > 0 && lowShare <= 0.6 && (!judged || (overBare <= 8 && high <= 16.7));
    std::string measured = "High " + fmt(high) + " ms (" + fmt(overBare) + "x the bare frame of " + fmt(bare) +
                           " ms), Medium " + fmt(medium) + " ms, Low " + fmt(low) + " ms (" + fmt(lowShare, 2) +
                           "x High), medians of " + std::to_string(r.variants[0].frames) +
                           " frames each, taking turns every 15, of takedown 1 at 1280x720 on " + r.renderer + ", " +
                           std::to_string(cores) + " cores";
    if (!unfair.empty()) measured += " (the variants did not do the same work: " + unfair + ")";
    if (!judged) measured += " (fewer than 8 cores: the 16.7 ms and 8x parts are not judged)";
    reportGoal(name, measured, target, met);
}
