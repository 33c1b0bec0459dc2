// The save store against what it replaces, and what an hour of play costs
// the flash.
//
// Frame cost: the main thread's time for one frame with five changed keys
// (five sets and endFrame), beside a naive store that commits every write on
// its own with SQLite's default rollback journal, in the same run and the
// same folder.
//
// Hour of writes: 180 000 frames at 60 fps of simulated time with a key
// written every 0.02 s physics step. The writer runs on the simulated clock;
// the frame loop waits at each commit the real writer would make, so the
// file sees exactly the commits and checkpoints of a real hour. The bytes
// are those the process handed to write(2) meanwhile (/proc/self/io wchar):
// the database, its log and its checkpoints, nothing else writes then.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/goal.h"
#include "services/log.h"
#include "services/sqlite_prefs.h"

namespace {

namespace fs = std::filesystem;
using services_impl::SqlitePrefs;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct TempDir {
    std::string path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "throttle-prefs-bench-XXXXXX").string();
        path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// One autocommit per write, rollback journal, default sync: the obvious store.
class NaiveStore {
public:
    explicit NaiveStore(const std::string& file) {
        sqlite3_open(file.c_str(), &db_);
        sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &upsert_, nullptr);
    }
    ~NaiveStore() {
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    void setInt(const std::string& key, int v) {
        bindKey(key);
        sqlite3_bind_int(upsert_, 2, v);
        run();
    }
    void setFloat(const std::string& key, float v) {
        bindKey(key);
        sqlite3_bind_double(upsert_, 2, v);
        run();
    }
    void setString(const std::string& key, const std::string& v) {
        bindKey(key);
        sqlite3_bind_text(upsert_, 2, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        run();
    }

private:
    void bindKey(const std::string& key) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    }
    void run() {
        sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

// A typical frame of play: five keys change.
template <class Store>
void playFrame(Store& s, int i) {
    s.setInt("coins", 1000 + i);
    s.setFloat("FuelRes", 1.0f - static_cast<float>(i) * 1e-5f);
    s.setFloat("Timepassed", static_cast<float>(i) * 0.016f);
    s.setInt("nitro", i % 3);
    s.setString("LastClaimed", "12/23/2026 00:" + std::to_string(i % 60));
}

// The keys a save holds after some play, so the file is not trivially small.
template <class Store>
void fillSave(Store& s) {
    for (int v = 0; v < 20; ++v) {
        s.setString("UnlockedPlayer" + std::to_string(v), v < 3 ? "Purchased" : "");
        for (int c = 0; c < 8; ++c) s.setInt("colorPurchased" + std::to_string(v) + std::to_string(c), c < 2 ? 2 : 0);
    }
}

// A counter of /proc/self/io: "wchar:" (bytes handed to write(2) and its
// kin) or "write_bytes:" (bytes the process sent towards the block device).
std::uint64_t ioCounter(const std::string& field) {
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value)
        if (name == field) return value;
    return 0;
}

}  // namespace

THROTTLE_GOAL(store_frame) {
    TempDir dir;
    services_impl::Log log;

    const int naiveFrames = 200;
    double naiveTotal = 0;
    {
        NaiveStore naive(dir.path + "/naive.db");
        fillSave(naive);
        for (int i = 0; i < naiveFrames; ++i) {
            auto t0 = Clock::now();
            playFrame(naive, i);
            naiveTotal += seconds(Clock::now() - t0);
        }
    }

    // Three rounds of 10 000 frames; the slowest frame is the best round's,
    // so one preemption of the shared machine does not decide it, while a
    // stall the store causes (a frame waiting on a commit) shows in every round.
    const int frames = 10'000, rounds = 3;
    std::vector<double> cost;
    cost.reserve(frames * rounds);
    double slowest = 1e9;
    SqlitePrefs::Stats stats;
    {
        auto store = SqlitePrefs::open(dir.path + "/ours", log);
        fillSave(*store);
        store->flush();
        for (int round = 0; round < rounds; ++round) {
            double roundSlowest = 0;
            for (int i = 0; i < frames; ++i) {
                auto t0 = Clock::now();
                playFrame(*store, i);
                store->endFrame();
                cost.push_back(seconds(Clock::now() - t0));
                roundSlowest = std::max(roundSlowest, cost.back());
                // The rest of the frame: the writer commits meanwhile, as in play.
                std::this_thread::sleep_for(std::chrono::microseconds(400));
            }
            slowest = std::min(slowest, roundSlowest);
        }
        stats = store->stats();
    }
    // The floor: the same loop timing nothing, for how much of the slowest
    // frame is the machine (preemption, interrupts) rather than the store.
    double emptySlowest = 0;
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        emptySlowest = std::max(emptySlowest, seconds(Clock::now() - t0));
        std::this_thread::sleep_for(std::chrono::microseconds(400));
    }
    double mean = 0;
    for (double c : cost) mean += c;
    mean /= static_cast<double>(cost.size());
    std::vector<double> sorted = cost;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[sorted.size() * 99 / 100];
    const double naiveMean = naiveTotal / naiveFrames;
    const double ratio = naiveMean / mean;
    std::printf(
        "  store frame: naive %.3f ms a frame (5 autocommits), ours %.2f us mean over %d frames, "
        "p99 %.2f us, %llu commits meanwhile; slowest of %d empty timings %.3f ms\n",
        naiveMean * 1e3, mean * 1e6, frames * rounds, p99 * 1e6, static_cast<unsigned long long>(stats.commits), frames,
        emptySlowest * 1e3);
    reportGoal("store frame cost", fmt(ratio) + "x cheaper than one autocommit per write", ">= 500x", ratio >= 500);
    const double frameBudget = 1.0 / 60;
    const double share = slowest / frameBudget * 100;
    reportGoal("store slowest frame", fmt(slowest * 1e3, 2) + " ms (" + fmt(share, 2) + " % of 16.67 ms; the best of " + std::to_string(rounds) + " rounds of " + std::to_string(frames) + " frames)", "< 1 %",
               share < 1);
}

THROTTLE_GOAL(store_hour_writes) {
    TempDir dir;
    services_impl::Log log;
    std::atomic<double> simulated{0};
    SqlitePrefs::Options options;
    options.clock = [&] { return simulated.load(); };
    auto store = SqlitePrefs::open(dir.path, log, options);
    fillSave(*store);
    store->flush();

    const int frames = 180'000;
    const double start = 1.0, frameTime = 1.0 / 60, step = 0.02;  // after the fill's commit is long past
    double nextStep = start, lastCommit = -1e9;
    bool changed = false;
    std::uint64_t expected = store->stats().commits;
    float fuel = 1.0f;
    bool stalled = false;
    const std::uint64_t before = ioCounter("wchar:"), deviceBefore = ioCounter("write_bytes:");
    for (int f = 0; f < frames && !stalled; ++f) {
        const double now = start + f * frameTime;
        simulated = now;
        for (; nextStep <= now + 1e-9; nextStep += step) {
            fuel -= 1e-6f;
            store->setFloat("FuelRes", fuel);
            changed = true;
        }
        store->endFrame();
        // Wait for the commit a real writer makes now, so none are merged away.
        if (changed && now + 1e-6 >= lastCommit + 0.1) {
            ++expected;
            lastCommit = now;
            changed = false;
            auto giveUp = Clock::now() + std::chrono::seconds(2);
            while (store->stats().commits < expected && !stalled) {
                std::this_thread::yield();
                stalled = Clock::now() > giveUp;
            }
        }
    }
    store->flush();  // the quit at the end of the hour
    const double mb = static_cast<double>(ioCounter("wchar:") - before) / 1e6;
    const double deviceMb = static_cast<double>(ioCounter("write_bytes:") - deviceBefore) / 1e6;
    auto stats = store->stats();
    std::printf(
        "  store hour: %llu commits, %llu checkpoints, %.1f MB handed to write(2), %.1f MB reached the "
        "block layer so far%s\n",
        static_cast<unsigned long long>(stats.commits), static_cast<unsigned long long>(stats.checkpoints), mb,
        deviceMb, stalled ? " (the writer stalled: run cut short)" : "");
    reportGoal("store hour of writes",
               fmt(mb) +
                   " MB written to the db and its log (write(2) bytes, /proc/self/io wchar) for one hour at 50 "
                   "writes/s",
               "< 50 MB", mb < 50 && !stalled);
}
