// What recording a drive costs and weighs, measured on the game's own path:
// the autoplay plays a new player's whole game while the recorder the
// window uses keeps every drive.
//
//   replay_record: the recorder's work per physics step while a level is
//                  driven (its step and frame hooks) against the step itself,
//                  timed around both in the same steps; the once-a-drive work
//                  at the level's start and outcome is shown beside it.
//   replay_size:   the bytes of each drive's file per minute of driving, the
//                  largest of the game's drives.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "bench/goal.h"
#include "replay/replay_file.h"
#include "tools/autoplay.h"
#include "tools/headless_host.h"
#include "tools/replay_session.h"
#include "tools/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Game {
    double stepSeconds = 0, recorderSeconds = 0, onceSeconds = 0;
    long steps = 0;
    std::size_t recordedSteps = 0;
    double worstBytesPerMinute = 0;
    std::string worstDrive;
    bool completed = false;
    std::size_t drives = 0;
};

const Game& playedGame() {
    static const Game game = [] {
        Game g;
        tools::TempDir folder("throttle-replay-bench");
        const std::string content = std::string(THROTTLE_SOURCE_DIR) + "/content";
        tools::HostOptions o;
        o.contentDirs = {content};
        o.console = tools::HostOptions::Console::Quiet;
        tools::HeadlessHost host(std::move(o));
        engine::Runtime& rt = host.runtime();
        tools::DriveRecorder recorder(host, content, folder.path(), tools::DriveRecorder::Keep::EveryDrive);
        // Each of the recorder's hooks is timed with an empty hook timed right after it, the same
        // way: what the clock and the call cost is taken off side by side, call by call.
        const std::function<void()> recordStep = rt.afterStep, recordFrame = rt.afterFrame, empty = [] {};
        auto timed = [&](const std::function<void()>& hook) {
            const auto t0 = Clock::now();
            hook();
            const auto t1 = Clock::now();
            empty();
            const auto t2 = Clock::now();
            return std::chrono::duration<double>((t1 - t0) - (t2 - t1)).count();
        };
        Clock::time_point stepStart;
        rt.beforeStep = [&] { stepStart = Clock::now(); };
        rt.afterStep = [&] {
            g.stepSeconds += std::chrono::duration<double>(Clock::now() - stepStart).count();
            ++g.steps;
            g.recorderSeconds += timed(recordStep);
        };
        rt.afterFrame = [&] {
            const bool wasRecording = recorder.current() != nullptr;
            const std::size_t files = recorder.written().size();
            const double spent = timed(recordFrame);
            // A drive's start (its level's identity) and end (its file) happen once, at a load and an outcome.
            if (wasRecording != (recorder.current() != nullptr) || files != recorder.written().size())
                g.onceSeconds += spent;
            else
                g.recorderSeconds += spent;
        };
        tools::Autoplay bot(host, {.progress = false});
        g.completed = bot.run();
        for (const std::string& file : recorder.written()) {
            replay::Replay r;
            std::string error;
            if (!replay::readFile(file, r, error)) {
                g.completed = false;
                continue;
            }
            ++g.drives;
            g.recordedSteps += r.steps.size();
            const double minutes = static_cast<double>(r.steps.size()) * 0.02 / 60;
            const double perMinute = static_cast<double>(std::filesystem::file_size(file)) / minutes;
            if (perMinute > g.worstBytesPerMinute) {
                g.worstBytesPerMinute = perMinute;
                g.worstDrive = r.header.level;
            }
        }
        rt.beforeStep = rt.afterStep = rt.afterFrame = nullptr;
        return g;
    }();
    return game;
}

}  // namespace

THROTTLE_GOAL(replay_record) {
    const Game& g = playedGame();
    const double step = g.stepSeconds / static_cast<double>(std::max(1L, g.steps));
    const double record = g.recorderSeconds / static_cast<double>(std::max(1L, g.steps));
    const double share = step > 0 ? record / step * 100 : 0;
    // Steps outside a level (the menus have none, the end panels' have) are timed but not recorded.
    const bool same =
        g.completed && g.drives >= 15 && g.recordedSteps > 0 && g.recordedSteps <= static_cast<std::size_t>(g.steps);
    reportGoal("replay_record",
               fmt(share, 2) + " % of a step (" + fmt(record * 1e9) + " ns against " + fmt(step * 1e6) + " us, " +
                   std::to_string(g.steps) + " steps; besides, " +
                   fmt(g.onceSeconds * 1e3 / std::max<std::size_t>(1, g.drives)) +
                   " ms once a drive for its level's identity and its file, " + std::to_string(g.drives) + " drives)" +
                   (same ? "" : " (the game was not played through, or its drives were not all recorded)"),
               "<= 1 %", same && share <= 1.0);
}

THROTTLE_GOAL(replay_size) {
    const Game& g = playedGame();
    const double kb = g.worstBytesPerMinute / 1000;
    const bool same = g.completed && g.drives >= 15;
    reportGoal("replay_size",
               fmt(kb) + " KB per minute of driving (the largest, " + g.worstDrive + ", of " +
                   std::to_string(g.drives) + " drives)" + (same ? "" : " (the game was not played through)"),
               "<= 50 KB", same && kb <= 50);
}

// render_frame with a ghost: the window replays takedown 1 as the autoplay drove it, on High at
// 1280 x 720 under Xvfb, with a ghost of the same drive half a second ahead of the car shown and
// hidden in turns of 15 frames; each frame's whole work, uncapped, sorted into the two.
THROTTLE_GOAL(render_frame_ghost) {
    const std::string name = "render_frame_ghost";
    const std::string target = "with a ghost <= 1.05x without, High, the same run";
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        reportGoal(name, "not measured: xvfb-run is not installed", target, false);
        return;
    }
    tools::TempDir dir("throttle-ghost-bench");
    const std::string bin = std::string(THROTTLE_BINARY_DIR) + "/bin/throttle";
    const std::string content = std::string(THROTTLE_SOURCE_DIR) + "/content";
    auto run = [](const std::string& cmd) {
        std::string out;
        if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
            char buf[512];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        return out;
    };
    run("'" + bin + "' autoplay --quiet --levels 1 --chase 0 --content '" + content + "' --record '" + dir.path() +
        "'");
    const std::string file = dir.path() + "/takedown_01.replay";
    if (!std::filesystem::exists(file)) {
        reportGoal(name, "not measured: the autoplay recorded no drive of takedown 1", target, false);
        return;
    }
    const std::string out =
        run("xvfb-run -a -s '-screen 0 1280x720x24' env SDL_AUDIODRIVER=dummy '" + bin + "' replay '" + file +
            "' --content '" + content + "' --width 1280 --height 720 --graphics high --ghost-frame-report 20");
    double with = 0, without = 0;
    std::size_t nWith = 0, nWithout = 0;
    const std::size_t at = out.find("ghost frames: ");
    if (at == std::string::npos ||
        std::sscanf(out.c_str() + at,
                    "ghost frames: median %lf ms with a ghost over %zu frames, %lf ms without over %zu", &with, &nWith,
                    &without, &nWithout) != 4) {
        reportGoal(name, "not measured: no frame report (" + out.substr(0, out.find('\n')) + ")", target, false);
        return;
    }
    const bool same = nWith >= 30 && nWithout >= 30 && with > 0 && without > 0;
    const double ratio = without > 0 ? with / without : 0;
    reportGoal(name,
               fmt(ratio) + "x (" + fmt(with) + " ms with a ghost over " + std::to_string(nWith) + " frames, " +
                   fmt(without) + " ms without over " + std::to_string(nWithout) + ", takedown 1 at 1280x720 on High)" +
                   (same ? "" : " (too few frames on a side)"),
               target, same && ratio <= 1.05);
}
