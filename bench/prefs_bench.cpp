// The save store against what a careful engineer would do instead: one
// transaction a frame on the main thread, in a write-ahead log with
// synchronous=NORMAL (the same durability as ours: a commit reaches the OS,
// a crash of the game loses nothing committed), with a prepared upsert into
// the same table, the same keys and the same values, in the same run and the
// same folder. Both files must end up holding the same rows, and neither
// side may have failed a write, or the line says "missed".
//
// Ours sets through key handles, taken once, as a caller that writes a key
// every frame does (the goal); the same frames through key names, as the
// PrefsStore interface sets, are timed beside it and reported, and so is
// the frame loop's own cost: the same frames into a store that keeps nothing.
//
// Frames run at the real pace of play as far as the store can tell: its
// clock is simulated and advances 1/60 s a frame, while the real gap
// between frames is a short sleep in which the writer commits (it looks at
// an injected clock every millisecond, so the frames never wake it, as in
// play).
//
// Hour of writes: 216 000 frames at 60 a second of simulated time with a key
// written every 0.02 s physics step. The frame loop waits at each commit the
// real writer would make, so the file sees exactly the commits and
// checkpoints of a real hour. The bytes are those the process handed to
// write(2) meanwhile (/proc/self/io wchar): the database, its log and its
// checkpoints, nothing else writes then.
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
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

// One WAL/NORMAL transaction a frame on the calling thread.
class WalStore {
public:
    explicit WalStore(const std::string& file) {
        ok_ = sqlite3_open(file.c_str(), &db_) == SQLITE_OK &&
              sqlite3_exec(
                  db_,
                  "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                  "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT, WITHOUT ROWID",
                  nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_,
                                 "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                 -1, &upsert_, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "BEGIN", -1, &begin_, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr) == SQLITE_OK;
    }
    ~WalStore() {
        for (sqlite3_stmt* s : {upsert_, begin_, commit_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    bool ok() const { return ok_; }
    void setInt(const std::string& key, int v) {
        bindKey(key);
        sqlite3_bind_int(upsert_, 2, v);
        run(upsert_);
    }
    void setFloat(const std::string& key, float v) {
        bindKey(key);
        sqlite3_bind_double(upsert_, 2, static_cast<double>(v));
        run(upsert_);
    }
    void setString(const std::string& key, std::string_view v) {
        bindKey(key);
        sqlite3_bind_text(upsert_, 2, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        run(upsert_);
    }
    void beginFrame() { run(begin_); }
    void endFrame() { run(commit_); }

private:
    void bindKey(const std::string& key) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    void run(sqlite3_stmt* s) {
        ok_ = sqlite3_step(s) == SQLITE_DONE && ok_;
        sqlite3_reset(s);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    bool ok_ = false;
};

// What changes in a frame: the keys of a typical frame of play (coins, fuel,
// the clock, nitro, the reward date), and beyond five, numbered keys of a
// save's size and kinds. Every value differs from the frame before, so every
// set is a real write on both sides. The texts are made before timing, in
// the workload itself: a frame reaches them without following pointers to
// cold lines, which both sides would pay alike and which would hide what the
// stores cost.
struct Workload {
    static constexpr std::size_t kTexts = 60, kStride = 16;
    int keys;
    std::vector<std::string> names;
    std::array<char, kTexts * kStride> textBytes{};
    std::array<std::uint8_t, kTexts> textSizes{};

    explicit Workload(int n) : keys(n) {
        const char* play[] = {"coins", "FuelRes", "Timepassed", "nitro", "LastClaimed"};
        for (int k = 0; k < n; ++k)
            names.push_back(k < 5 ? play[k] : "colorPurchased" + std::to_string(k / 8) + std::to_string(k % 8));
        for (std::size_t t = 0; t < kTexts; ++t) {
            const std::string text = "12/23/2026 00:" + std::to_string(t);
            text.copy(&textBytes[t * kStride], kStride);
            textSizes[t] = static_cast<std::uint8_t>(std::min(text.size(), kStride));
        }
    }
    std::string_view text(std::size_t t) const { return {&textBytes[t * kStride], textSizes[t]}; }
    // Frame i through keys: the names, or the store's handles for them.
    template <class Store, class Key>
    void frame(Store& s, const std::vector<Key>& keyOf, int i) const {
        for (int k = 0; k < keys; ++k) {
            const Key& key = keyOf[static_cast<std::size_t>(k)];
            switch (k % 5) {
                case 1:
                case 2:
                    s.setFloat(key, static_cast<float>(i) * 0.016f + static_cast<float>(k));
                    break;
                case 4:
                    s.setString(key, text(static_cast<std::size_t>(i + k) % kTexts));
                    break;
                default:
                    s.setInt(key, i * 7 + k);
                    break;
            }
        }
    }
};

// A store that keeps nothing: the frame loop's own cost (the workload's
// reads of its keys and texts, the clock) after the same sleep.
struct NullStore {
    std::uint64_t sum = 0;
    void setInt(SqlitePrefs::Key key, int v) { sum += key.id + static_cast<std::uint64_t>(v); }
    void setFloat(SqlitePrefs::Key key, float v) { sum += key.id + std::bit_cast<std::uint32_t>(v); }
    void setString(SqlitePrefs::Key key, std::string_view v) {
        sum += key.id + v.size() + static_cast<unsigned char>(v.empty() ? 0 : v[0]);
    }
    void endFrame() { bench::keep(sum); }
};

// Checks a frame's values against what a store reads back: a Workload store.
struct ReadBack {
    const SqlitePrefs& store;
    int wrong = 0;
    void setInt(const std::string& key, int v) { wrong += store.getInt(key, v + 1) != v; }
    void setFloat(const std::string& key, float v) { wrong += store.getFloat(key, v + 1) != v; }
    void setString(const std::string& key, std::string_view v) { wrong += store.getString(key) != v; }
};

// Every row of a store's file, as text, sorted by key.
std::vector<std::string> rowsOf(const std::string& file) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT key, typeof(value), quote(value) FROM prefs ORDER BY key", -1, &st, nullptr) ==
            SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < 3; ++c)
                row += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + "|";
            rows.push_back(row);
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

double threadCpu(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Comparison {
    int keys = 0;
    double ours = 0, wal = 0;  // mean seconds a frame on the main thread, ours through key handles
    double byName = 0;         // ours through key names, as the PrefsStore interface sets
    double loop = 0;           // the same frames into a NullStore
    double slowest = 0;        // ours, the best round's slowest frame
    double writerCpu = 0;      // ours, the writer's CPU seconds a frame
    int frames = 0, rounds = 0;
    std::string fault;
};

Comparison compare(int keys, int frames, int walFrames) {
    TempDir dir;
    services_impl::Log log;
    Workload work(keys);
    Comparison r;
    r.keys = keys;
    r.frames = frames;
    r.rounds = 3;
    std::atomic<double> simulated{1.0};
    SqlitePrefs::Options options;
    options.clock = [&] { return simulated.load(); };
    const std::string walFile = dir.path + "/wal.db";
    std::string oursFile;
    double oursTotal = 0, walTotal = 0, byNameTotal = 0, loopTotal = 0, slowest = 1e9, writerCpu = 0;
    int oursFrames = 0, walDone = 0, byNameDone = 0;
    const int byNameFrames = frames / 4;
    bool walOk = true;
    SqlitePrefs::Stats stats;
    {
        auto store = SqlitePrefs::open(dir.path + "/ours", log, options);
        oursFile = store->path();
        WalStore wal(walFile);
        walOk = wal.ok();
        // A caller that writes a key every frame holds its handle, taken once.
        std::vector<SqlitePrefs::Key> handles;
        for (const std::string& name : work.names) handles.push_back(store->key(name));
        int frame = 0;
        // Rounds interleaved: ours by handle, ours by name, then the baseline, three times.
        for (int round = 0; round < r.rounds; ++round) {
            double roundSlowest = 0;
            const double cpu0 = threadCpu(RUSAGE_SELF) - threadCpu(RUSAGE_THREAD);
            for (int i = 0; i < frames; ++i, ++frame) {
                auto t0 = Clock::now();
                work.frame(*store, handles, frame);
                store->endFrame();
                const double cost = seconds(Clock::now() - t0);
                oursTotal += cost;
                roundSlowest = std::max(roundSlowest, cost);
                simulated = simulated.load() + 1.0 / 60;
                // The rest of the frame: the writer commits meanwhile, as in play.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            store->flush();
            writerCpu += (threadCpu(RUSAGE_SELF) - threadCpu(RUSAGE_THREAD)) - cpu0;
            oursFrames += frames;
            slowest = std::min(slowest, roundSlowest);
            for (int i = 0; i < byNameFrames; ++i, ++frame) {
                auto t0 = Clock::now();
                work.frame(*store, work.names, frame);
                store->endFrame();
                byNameTotal += seconds(Clock::now() - t0);
                simulated = simulated.load() + 1.0 / 60;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            byNameDone += byNameFrames;
            store->flush();
            NullStore none;
            for (int i = 0; i < byNameFrames; ++i) {
                auto t0 = Clock::now();
                work.frame(none, handles, frame + i);
                none.endFrame();
                loopTotal += seconds(Clock::now() - t0);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            for (int i = 0; i < walFrames; ++i) {
                auto t0 = Clock::now();
                wal.beginFrame();
                work.frame(wal, work.names, walDone + i);
                wal.endFrame();
                walTotal += seconds(Clock::now() - t0);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            walDone += walFrames;
        }
        // The baseline ends on the frame ours ended on, so both files must hold the same rows.
        wal.beginFrame();
        work.frame(wal, work.names, frame - 1);
        wal.endFrame();
        walOk = walOk && wal.ok();
        stats = store->stats();
        ReadBack check{*store};
        work.frame(check, work.names, frame - 1);
        if (check.wrong > 0) r.fault += "; ours reads back " + std::to_string(check.wrong) + " values wrong";
    }
    r.ours = oursTotal / oursFrames;
    r.wal = walTotal / walDone;
    r.byName = byNameTotal / byNameDone;
    r.loop = loopTotal / byNameDone;
    r.slowest = slowest;
    r.writerCpu = writerCpu / oursFrames;
    if (!walOk) r.fault += "; the baseline failed a write";
    if (stats.failedCommits > 0) r.fault += "; ours failed " + std::to_string(stats.failedCommits) + " commits";
    const auto oursRows = rowsOf(oursFile), walRows = rowsOf(walFile);
    if (oursRows.empty() || oursRows != walRows)
        r.fault += "; the files differ (" + std::to_string(oursRows.size()) + " and " + std::to_string(walRows.size()) +
                   " rows)";
    return r;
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

std::string costs(const Comparison& c) {
    return fmt(c.wal / c.ours) + "x at " + std::to_string(c.keys) + " keys a frame (ours " + fmt(c.ours * 1e6) +
           " us by key handle, one WAL transaction " + fmt(c.wal * 1e6) + " us a frame; by key name " +
           fmt(c.byName * 1e6) + " us, " + fmt(c.wal / c.byName) + "x)";
}

}  // namespace

THROTTLE_GOAL(store_vs_wal) {
    Comparison c = compare(5, 10'000, 1000);
    const double ratio = c.wal / c.ours;
    reportGoal("store_vs_wal",
               "the main thread's cost " + costs(c) + "; the frame loop itself, into a store that keeps nothing, " +
                   fmt(c.loop * 1e6) + " us" + c.fault,
               ">= 100x at 5 keys a frame, same rows stored", c.fault.empty() && ratio >= 100);
}

// The slowest of n empty timings with the frames' sleep between them: how
// much of a slowest frame is the machine (preemption, interrupts) rather than
// the store.
double machineFloor(int n) {
    double slowest = 0;
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        slowest = std::max(slowest, seconds(Clock::now() - t0));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return slowest;
}

THROTTLE_GOAL(store_keys_1000) {
    std::string text, faults;
    bool met = true;
    const double frame = 1.0 / 60;
    for (int keys : {100, 1000}) {
        Comparison c = compare(keys, 10'000, keys >= 1000 ? 150 : 600);
        const double ratio = c.wal / c.ours, share = c.slowest / frame * 100;
        text += (text.empty() ? "" : "; ") + costs(c) + ", slowest of " + std::to_string(c.frames) + " frames " +
                fmt(c.slowest * 1e3, 2) + " ms (" + fmt(share, 2) + " % of 16.67 ms, the best of " +
                std::to_string(c.rounds) + " rounds), the writer thread's CPU " + fmt(c.writerCpu * 1e6) +
                " us a frame";
        met = met && ratio >= 50 && share < 1;
        faults += c.fault;
    }
    text += "; the slowest of 10000 empty timings meanwhile " + fmt(machineFloor(10'000) * 1e3, 2) + " ms";
    reportGoal("store_keys_1000", text + faults, ">= 50x and the slowest frame < 1 % at 100 and 1 000 keys a frame",
               met && faults.empty());
}

THROTTLE_GOAL(store_hour_writes) {
    TempDir dir;
    services_impl::Log log;
    std::atomic<double> simulated{0};
    SqlitePrefs::Options options;
    options.clock = [&] { return simulated.load(); };
    auto store = SqlitePrefs::open(dir.path, log, options);
    // The keys a save holds after some play, so the file is not trivially small.
    for (int v = 0; v < 20; ++v) {
        store->setString("UnlockedPlayer" + std::to_string(v), v < 3 ? "Purchased" : "");
        for (int c = 0; c < 8; ++c)
            store->setInt("colorPurchased" + std::to_string(v) + std::to_string(c), c < 2 ? 2 : 0);
    }
    store->flush();

    const int frames = 216'000;                                   // an hour at 60 frames a second
    const double start = 1.0, frameTime = 1.0 / 60, step = 0.02;  // after the fill's commit is long past
    double nextStep = start, lastCommit = -1e9;
    bool changed = false;
    std::uint64_t expected = store->stats().commits;
    float fuel = 1.0f;
    bool stalled = false;
    int played = 0;
    const std::uint64_t before = ioCounter("wchar:"), deviceBefore = ioCounter("write_bytes:");
    for (; played < frames && !stalled; ++played) {
        const double now = start + played * frameTime;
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
    const auto stats = store->stats();
    const double minutes = played * frameTime / 60;
    std::string fault;
    if (stalled) fault += "; the writer stalled after " + fmt(minutes) + " minutes, so the run was cut short";
    if (stats.failedCommits > 0) fault += "; " + std::to_string(stats.failedCommits) + " commits failed";
    reportGoal("store_hour_writes",
               fmt(mb) + " MB handed to write(2) (/proc/self/io wchar; " + fmt(deviceMb) +
                   " MB reached the block layer) for " + std::to_string(played) + " frames, " + fmt(minutes) +
                   " minutes at 60 frames a second, a write every 0.02 s: " + std::to_string(stats.commits) +
                   " commits, " + std::to_string(stats.checkpoints) + " checkpoints" + fault,
               "<= 50 MB for 216 000 frames (an hour)", fault.empty() && mb <= 50);
}
