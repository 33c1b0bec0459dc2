// The frame in a window: the game's first level driven by the autoplay bot
// at 1280 x 720 under Xvfb, drawn on High and on Low, against the bare frame
// of the same run of the game (the window cleared, an empty UI frame). Each
// side plays the same stretch of the level (the window's clock counts the
// bot's frames), so all three do the game's same work and differ only in drawing.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/goal.h"

namespace {

namespace fs = std::filesystem;

struct Report {
    bool ok = false;
    double ms = 0;
    int frames = 0;
    std::string screen, renderer, why;
};

// One `throttle play` run under its own X server; the median frame of the
// 15 s of Gameplay that follow the level's first showing.
Report playOnce(const std::string& mode, const fs::path& dataDir) {
    const std::string cmd =
        "xvfb-run -a -s '-screen 0 1280x720x24' env SDL_AUDIODRIVER=dummy XDG_STATE_HOME='" + dataDir.string() +
        "' '" THROTTLE_BINARY_DIR "/bin/throttle' play --content '" THROTTLE_SOURCE_DIR "/content' --data-dir '" +
        dataDir.string() + "' --width 1280 --height 720 --autoplay --from-screen Gameplay --frame-report 15 " + mode +
        " 2>&1";
    Report r;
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
    const std::size_t at = out.find("median frame ");
    if (at == std::string::npos) {
        r.why = "no frame report (" + (out.empty() ? std::string("no output") : out.substr(0, out.find('\n'))) + ")";
        return r;
    }
    char screen[64] = {0};
    int w = 0, h = 0;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    if (std::sscanf(line.c_str(), "median frame %lf ms over %d frames on %63s (%dx%d, ", &r.ms, &r.frames, screen, &w,
                    &h) != 5) {
        r.why = "an unreadable frame report";
        return r;
    }
    // The renderer's name has brackets of its own: it runs to the line's last one.
    const std::size_t from = line.find(", ", line.find(" (")) + 2, to = line.rfind(')');
    const std::string renderer = to > from ? line.substr(from, to - from) : "an unnamed renderer";
    r.screen = screen;
    r.renderer = renderer;
    if (r.screen != "Gameplay") {
        r.why = "the level was not reached (the report is of " + r.screen + ")";
    } else if (r.frames < 100 || r.ms <= 0) {
        r.why = "too few frames (" + std::to_string(r.frames) + ")";
    } else if (w != 1280 || h != 720) {
        r.why = "the window was " + std::to_string(w) + "x" + std::to_string(h);
    } else {
        r.ok = true;
    }
    return r;
}

}  // namespace

THROTTLE_GOAL(render_frame) {
    const std::string name = "render_frame";
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        reportGoal(name, "not measured: xvfb-run is not installed", "High <= 8x bare and <= 16.7 ms; Low <= 0.6 High",
                   false);
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("throttle-render-bench-" + std::to_string(::getpid()));
    struct Side {
        const char* label;
        const char* mode;
        Report r;
    };
    Side sides[] = {{"High", "--graphics high", {}}, {"Low", "--graphics low", {}}, {"bare", "--bare-frame", {}}};
    for (Side& s : sides) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        s.r = playOnce(s.mode, dir);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    const unsigned cores = std::thread::hardware_concurrency();
    const std::string target =
        "High <= 8x the bare frame and <= 16.7 ms (judged with 8 or more cores), Low <= 0.6x High";
    for (const Side& s : sides)
        if (!s.r.ok) {
            reportGoal(name, std::string("not measured: the ") + s.label + " run failed: " + s.r.why, target, false);
            return;
        }
    const double high = sides[0].r.ms, low = sides[1].r.ms, bare = sides[2].r.ms;
    const double overBare = high / bare, lowShare = low / high;
    const bool judged = cores >= 8;
    const bool met = lowShare <= 0.6 && (!judged || (overBare <= 8 && high <= 16.7));
    std::string measured = "High " + fmt(high) + " ms (" + fmt(overBare) + "x the bare frame of " + fmt(bare) +
                           " ms), Low " + fmt(low) + " ms (" + fmt(lowShare, 2) + "x High), median of " +
                           std::to_string(sides[0].r.frames) + " frames of takedown 1 at 1280x720 on " +
                           sides[0].r.renderer + ", " + std::to_string(cores) + " cores";
    if (!judged) measured += " (fewer than 8 cores: the 8x and 16.7 ms parts are not judged)";
    reportGoal(name, measured, target, met);
}
