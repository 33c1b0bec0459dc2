// The save store against what a careful engineer would write instead, in
// the same run and the same folder, on the path the game uses: sets by name
// through PrefsStore (a virtual call each, as the rules make them).
//
// store_vs_flusher: the careful design is a map of values on the main
// thread whose frame's changes are handed, under a mutex, to a thread that
// commits what is pending every 0.1 s in one WAL transaction with
// synchronous=NORMAL: the same durability and the same whole frames as
// ours. Both sides write the same keys and values, each set a real change,
// at 5, 100 and 1 000 keys a frame. After every frame either side commits,
// its file is read back and must hold one whole frame the side had ended,
// no older than the frame it said was saved; a side that failed a write,
// lost a frame or tore one makes the line "missed".
//
// Frames run at the real pace of play as far as the stores can tell: their
// clocks are simulated and advance 1/60 s a frame, while the real gap
// between frames is a short sleep in which the background threads commit
// (they look at the injected clock every millisecond, so the frames never
// wake them, as in play). The frame loop is kept on one core while it runs,
// so that neither side's slowest frame is a move to a core with cold caches.
//
// store_commit_latency: from the end of a frame to the moment the store
// says that frame is committed, on the real clock, while every core but one
// is kept busy; beside it, a synchronous WAL commit of the same frame on
// the main thread, timed the same way.
//
// Hour of writes: 216 000 frames at 60 a second of simulated time with a key
// written every 0.02 s physics step. The frame loop waits at each commit the
// real writer would make, so the file sees exactly the commits and
// checkpoints of a real hour. The bytes are those the process handed to
// write(2) meanwhile (/proc/self/io wchar): the database, its log and its
// checkpoints, nothing else writes then.
#include <sched.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "bench/goal.h"
#include "platform/prefs_store.h"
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
    // Frame i by name, through the interface the rules use.
    void frame(PrefsStore& s, int i) const {
        for (int k = 0; k < keys; ++k) {
            const std::string& key = names[static_cast<std::size_t>(k)];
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
    // Whether a file's rows are exactly one frame's values; that frame is
    // read from the first key.
    bool holdsOneFrame(sqlite3_stmt* rows, int& frame) const {
        struct Row {
            int k, type, i;
            double f;
            std::string text;
        };
        std::vector<Row> got;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const std::string name(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                                   static_cast<std::size_t>(sqlite3_column_bytes(rows, 0)));
            const auto k = std::find(names.begin(), names.end(), name) - names.begin();
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
            got.push_back({static_cast<int>(k), sqlite3_column_type(rows, 1), sqlite3_column_int(rows, 1),
                           sqlite3_column_double(rows, 1), t ? t : ""});
        }
        sqlite3_reset(rows);
        frame = -1;
        for (const Row& r : got)
            if (r.k == 0) frame = r.i / 7;
        if (frame < 0 || got.size() != static_cast<std::size_t>(keys)) return false;
        for (const Row& r : got) {
            if (r.k >= keys) return false;
            switch (r.k % 5) {
                case 1:
                case 2:
                    if (r.type != SQLITE_FLOAT ||
                        static_cast<float>(r.f) != static_cast<float>(frame) * 0.016f + static_cast<float>(r.k))
                        return false;
                    break;
                case 4:
                    if (r.text != text(static_cast<std::size_t>(frame + r.k) % kTexts)) return false;
                    break;
                default:
                    if (r.type != SQLITE_INTEGER || r.i != frame * 7 + r.k) return false;
            }
        }
        return true;
    }
};

// A simulated clock that both a frame loop and a background thread read.
struct SimClock {
    std::atomic<double> t{1.0};
    void frameDone() { t = t.load() + 1.0 / 60; }
};

// The baselines' table: the store's own schema in WAL with synchronous=NORMAL,
// and the upsert every set binds; false when any of it failed.
bool openBaselineTable(const std::string& file, sqlite3*& db, sqlite3_stmt*& upsert) {
    return sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
           sqlite3_exec(
               db,
               "PRAGMA page_size=1024; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT, WITHOUT ROWID",
               nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db,
                              "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, &upsert, nullptr) == SQLITE_OK;
}

// The careful engineer's store: the values in a map on the main thread; a
// frame's changes go, under a mutex, into a map of pending values that a
// thread commits every 0.1 s in one WAL transaction (synchronous=NORMAL).
// A frame is handed over whole, so a commit never holds half of one.
class FlusherStore final : public PrefsStore {
public:
    FlusherStore(const std::string& file, SimClock& clock) : clock_(clock) {
        ok_ = openBaselineTable(file, db_, upsert_);
        thread_ = std::thread([this] { run(); });
    }
    ~FlusherStore() override {
        flush();
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        thread_.join();
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    int getInt(std::string_view key, int d) const override { return get<int>(key, d); }
    float getFloat(std::string_view key, float d) const override { return get<float>(key, d); }
    std::string getString(std::string_view key, std::string_view d) const override {
        return get<std::string>(key, std::string(d));
    }
    bool hasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    void setInt(std::string_view key, int v) override { set(key, v); }
    void setFloat(std::string_view key, float v) override { set(key, v); }
    void setString(std::string_view key, std::string_view v) override {
        Entry& e = entry(key);
        if (auto* s = std::get_if<std::string>(&e.value))
            s->assign(v);
        else
            e.value = std::string(v);
    }
    void endFrame() override {
        ++frames_;
        if (changed_.empty()) return;
        std::lock_guard lock(mutex_);
        for (auto* e : changed_) {
            auto at = pending_.find(std::string_view(e->first));
            if (at == pending_.end())
                pending_.emplace(e->first, e->second.value);
            else
                at->second = e->second.value;
        }
        pendingFrame_ = frames_;
        changed_.clear();
    }
    void flush() override {
        endFrame();
        std::unique_lock lock(mutex_);
        const std::uint64_t ticket = ++flushWanted_;
        done_.wait(lock, [&] { return flushDone_ >= ticket; });
    }
    std::uint64_t framesEnded() const { return frames_; }
    std::uint64_t framesSaved() const { return saved_.load(std::memory_order_acquire); }
    bool ok() const { return ok_ && !failed_.load(); }

private:
    using Value = std::variant<int, float, std::string>;
    struct Entry {
        Value value;
        std::uint64_t frame = ~0ull;  // the frame that last changed it
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;
    using Pending = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

    template <class T>
    T get(std::string_view key, T d) const {
        auto at = values_.find(key);
        const T* v = at == values_.end() ? nullptr : std::get_if<T>(&at->second.value);
        return v ? *v : d;
    }
    Entry& entry(std::string_view key) {
        auto at = values_.find(key);
        if (at == values_.end()) at = values_.emplace(std::string(key), Entry{}).first;
        if (at->second.frame != frames_) {
            at->second.frame = frames_;
            changed_.push_back(&*at);
        }
        return at->second;
    }
    template <class T>
    void set(std::string_view key, T v) {
        entry(key).value = v;
    }
    void run() {
        Pending taking;
        double last = -1e9;
        std::unique_lock lock(mutex_);
        for (;;) {
            const bool urgent = stop_ || flushWanted_ > flushDone_;
            if (!urgent && clock_.t.load() < last + 0.1 - 1e-6) {
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                lock.lock();
                continue;
            }
            taking.swap(pending_);
            const std::uint64_t frame = pendingFrame_, ticket = flushWanted_;
            lock.unlock();
            if (!taking.empty()) {
                last = clock_.t.load();
                commit(taking);
                taking.clear();
            }
            saved_.store(frame, std::memory_order_release);
            lock.lock();
            if (ticket > flushDone_) {
                flushDone_ = ticket;  // only what was pending when it was asked for
                done_.notify_all();
            }
            if (stop_ && pending_.empty()) return;
        }
    }
    void commit(const Pending& values) {
        bool ok = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const auto& [key, value] : values) {
            if (!ok) break;
            sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (auto* i = std::get_if<int>(&value)) sqlite3_bind_int(upsert_, 2, *i);
            if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(upsert_, 2, static_cast<double>(*f));
            if (auto* t = std::get_if<std::string>(&value))
                sqlite3_bind_text(upsert_, 2, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
            ok = sqlite3_step(upsert_) == SQLITE_DONE;
            sqlite3_reset(upsert_);
        }
        ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) failed_ = true;
    }

    SimClock& clock_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool ok_ = false;
    Map values_;                             // main thread
    std::vector<Map::value_type*> changed_;  // main thread: this frame's keys
    std::uint64_t frames_ = 0;               // main thread
    std::mutex mutex_;
    std::condition_variable done_;
    Pending pending_;                                // under mutex_
    std::uint64_t pendingFrame_ = 0;                 // under mutex_: the last frame pending_ holds
    std::uint64_t flushWanted_ = 0, flushDone_ = 0;  // under mutex_
    bool stop_ = false;
    std::atomic<std::uint64_t> saved_{0};
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

// Reads a store's file back after each of its commits: it must hold one
// whole frame the side has ended, no older than the one it said was saved.
class FileWatch {
public:
    FileWatch(const std::string& file, const Workload& work) : work_(work) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &rows_, nullptr);
        sqlite3_busy_timeout(db_, 1000);
    }
    ~FileWatch() {
        sqlite3_finalize(rows_);
        sqlite3_close(db_);
    }
    // saved: the frame (by the workload's count) the side says is committed; ended: its latest.
    void look(int saved, int ended) {
        if (saved <= lastSaved_) return;
        lastSaved_ = saved;
        ++looks_;
        int frame = -1;
        if (!rows_ || !work_.holdsOneFrame(rows_, frame))
            ++torn_;
        else if (frame < saved || frame > ended)
            ++lost_, lostAt_ = " (frame " + std::to_string(frame) + " where " + std::to_string(saved) + " to " +
                               std::to_string(ended) + " was due)";
    }
    std::string fault(const std::string& side) const {
        std::string out;
        if (looks_ == 0) out += "; " + side + " file was never read back";
        if (torn_ > 0) out += "; " + side + " file held no whole frame " + std::to_string(torn_) + " times";
        if (lost_ > 0)
            out += "; " + side + " file lacked a frame it said was saved " + std::to_string(lost_) + " times" + lostAt_;
        return out;
    }
    int looks() const { return looks_; }

private:
    const Workload& work_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* rows_ = nullptr;
    int lastSaved_ = -1, looks_ = 0, torn_ = 0, lost_ = 0;
    std::string lostAt_;
};

double threadCpu(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The calling thread's CPU seconds (preemption and sleeps not counted).
double threadCpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Side {
    double total = 0, slowest = 1e9;  // slowest: the best round's slowest frame, in the thread's CPU time
    double slowestWall = 0;           // the slowest frame on the wall clock, preemption and all
    int frames = 0;
    double mean() const { return frames ? total / frames : 0; }
};

struct Comparison {
    int keys = 0, frames = 0, rounds = 5, looks = 0;
    Side ours, flusher;
    double writerCpu = 0;  // ours: the writer's CPU seconds a frame
    std::string fault;
};

// Rounds of `frames` frames a side, the sides taking turns to go first.
Comparison compare(int keys, int frames) {
    TempDir dir;
    services_impl::Log log;
    Workload work(keys);
    Comparison r;
    r.keys = keys;
    r.frames = frames;
    SimClock oursClock, flusherClock;
    SqlitePrefs::Options options;
    options.clock = [&] { return oursClock.t.load(); };
    auto store = SqlitePrefs::open(dir.path + "/ours", log, options);
    const std::string flusherFile = dir.path + "/flusher.db";
    auto flusher = std::make_unique<FlusherStore>(flusherFile, flusherClock);
    FileWatch oursFile(store->path(), work), flusherFile2(flusherFile, work);
    // The workload's frame after each frame a side ended, by the side's count.
    std::vector<int> oursFrameOf(1, -1), flusherFrameOf(1, -1);
    int oursNext = 0, flusherNext = 0;
    auto play = [&](PrefsStore& s, SimClock& clock, Side& side, int& next, std::vector<int>& frameOf, auto saved,
                    FileWatch& watch) {
        double slowest = 0;
        for (int i = 0; i < frames; ++i, ++next) {
            const double cpu0 = threadCpuNow();
            const auto t0 = Clock::now();
            work.frame(s, next);
            s.endFrame();
            const double cost = seconds(Clock::now() - t0);
            // The slowest frame in the thread's own time: what the store costs
            // it, not how long a busy machine kept it off the processor.
            const double cpu = threadCpuNow() - cpu0;
            side.total += cost;
            slowest = std::max(slowest, cpu);
            side.slowestWall = std::max(side.slowestWall, cost);
            frameOf.push_back(next);
            clock.frameDone();
            // The rest of the frame: the writer commits meanwhile, as in play.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            watch.look(frameOf[saved()], next);
        }
        side.frames += frames;
        side.slowest = std::min(side.slowest, slowest);
    };
    double writerCpu = 0;
    // The frame loop stays on one core, so that a frame does not pay for the
    // caches of a core the scheduler just moved it to (both sides alike).
    cpu_set_t before, one;
    const bool pinned = sched_getaffinity(0, sizeof before, &before) == 0 && [&] {
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        return sched_setaffinity(0, sizeof one, &one) == 0;
    }();
    for (int round = 0; round < r.rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 == 0)) {
                const double cpu0 = threadCpu(RUSAGE_SELF) - threadCpu(RUSAGE_THREAD);
                play(
                    *store, oursClock, r.ours, oursNext, oursFrameOf, [&] { return store->framesSaved(); }, oursFile);
                store->flush();
                oursFrameOf.push_back(oursNext - 1);
                writerCpu += (threadCpu(RUSAGE_SELF) - threadCpu(RUSAGE_THREAD)) - cpu0;
            } else {
                play(
                    *flusher, flusherClock, r.flusher, flusherNext, flusherFrameOf,
                    [&] { return flusher->framesSaved(); }, flusherFile2);
                flusher->flush();
                flusherFrameOf.push_back(flusherNext - 1);
            }
        }
    }
    if (pinned) sched_setaffinity(0, sizeof before, &before);
    r.writerCpu = writerCpu / r.ours.frames;
    // After the last flush both files hold their side's last frame.
    oursFile.look(oursNext - 1, oursNext - 1);
    flusherFile2.look(flusherNext - 1, flusherNext - 1);
    r.looks = std::min(oursFile.looks(), flusherFile2.looks());
    const auto stats = store->stats();
    if (stats.failedCommits > 0) r.fault += "; ours failed " + std::to_string(stats.failedCommits) + " commits";
    if (!flusher->ok()) r.fault += "; the flusher failed a write";
    r.fault += oursFile.fault("our") + flusherFile2.fault("the flusher's");
    return r;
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

// A synchronous WAL transaction a frame on the calling thread, the frame's
// keys by name: the latency baseline (handed over is committed).
class WalStore final : public PrefsStore {
public:
    explicit WalStore(const std::string& file) {
        ok_ = openBaselineTable(file, db_, upsert_);
        begin();
    }
    ~WalStore() override {
        run("COMMIT");
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    bool ok() const { return ok_; }
    int getInt(std::string_view, int d) const override { return d; }
    float getFloat(std::string_view, float d) const override { return d; }
    std::string getString(std::string_view, std::string_view d) const override { return std::string(d); }
    bool hasKey(std::string_view) const override { return false; }
    void setInt(std::string_view key, int v) override {
        bindKey(key);
        sqlite3_bind_int(upsert_, 2, v);
        step();
    }
    void setFloat(std::string_view key, float v) override {
        bindKey(key);
        sqlite3_bind_double(upsert_, 2, static_cast<double>(v));
        step();
    }
    void setString(std::string_view key, std::string_view v) override {
        bindKey(key);
        sqlite3_bind_text(upsert_, 2, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        step();
    }
    void endFrame() override {
        run("COMMIT");
        begin();
    }

private:
    void begin() { run("BEGIN"); }
    void run(const char* sql) { ok_ = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK && ok_; }
    void bindKey(std::string_view key) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    void step() {
        ok_ = sqlite3_step(upsert_) == SQLITE_DONE && ok_;
        sqlite3_reset(upsert_);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool ok_ = false;
};

// Keeps every core but one busy while it lives: the machine a player's
// game shares with everything else.
class Load {
public:
    Load() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency() - 1);
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                std::uint64_t x = 1;
                while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005ull + 1;
                bench::keep(x);
            });
    }
    ~Load() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }
    std::size_t threads() const { return threads_.size(); }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

}  // namespace

THROTTLE_GOAL(store_vs_flusher) {
    std::string text, faults;
    bool met = true;
    const double frame = 1.0 / 60;
    for (int keys : {5, 100, 1000}) {
        Comparison c = compare(keys, keys >= 1000 ? 1000 : 2000);
        const double ratio = c.flusher.mean() / c.ours.mean();
        const double share = c.ours.mean() / frame * 100, slowestShare = c.ours.slowest / frame * 100;
        text += (text.empty() ? "" : "; ") + fmt(ratio) + "x at " + std::to_string(keys) + " keys a frame (ours " +
                fmt(c.ours.mean() * 1e6) + " us a frame, " + fmt(share, 2) + " % of 16.67 ms, slowest " +
                fmt(c.ours.slowest * 1e6) + " us, " + fmt(slowestShare, 2) + " % (" + fmt(c.ours.slowestWall * 1e6) +
                " us on the wall clock); the flusher " + fmt(c.flusher.mean() * 1e6) + " us, slowest " +
                fmt(c.flusher.slowest * 1e6) + " us (" + fmt(c.flusher.slowestWall * 1e6) + " us on the wall clock)" +
                " us; the writer thread's CPU " + fmt(c.writerCpu * 1e6) + " us a frame; files read back " +
                std::to_string(c.looks) + " times a side)";
        met = met && ratio >= 1 && share < 1 && slowestShare < 1;
        faults += c.fault;
    }
    text +=
        "; slowest frames in the main thread's CPU time, the best of 5 rounds a side; the slowest of 10000 empty "
        "timings meanwhile " +
        fmt(machineFloor(10'000) * 1e6) + " us";
    reportGoal("store_vs_flusher", text + faults,
               ">= 1x a mutex-guarded map with a thread committing every 0.1 s, ours under 1 % of a frame and its "
               "slowest frame under 1 %, at 5, 100 and 1 000 keys a frame",
               met && faults.empty());
}

// From the end of a frame to the store's word that it is committed, on the
// real clock, while every core but one is busy. Ours waits for its next
// commit (at most every 0.1 s) by design; the line guards that the wait is
// that and no more: the writer is not starved, and the tail stays short.
THROTTLE_GOAL(store_commit_latency) {
    TempDir dir;
    services_impl::Log log;
    Workload work(5);
    auto store = SqlitePrefs::open(dir.path + "/ours", log);
    WalStore wal(dir.path + "/wal.db");
    std::vector<double> ours, sync;
    std::size_t busy = 0;
    {
        Load load;
        busy = load.threads();
        // Frames at 60 a second of real time; each frame's latency is timed from its end.
        const int frames = 240;
        std::vector<std::pair<std::uint64_t, Clock::time_point>> waiting;
        auto next = Clock::now();
        for (int i = 0; i < frames; ++i) {
            work.frame(*store, i);
            store->endFrame();
            waiting.emplace_back(store->framesEnded(), Clock::now());
            auto t0 = Clock::now();
            work.frame(wal, i);
            wal.endFrame();
            sync.push_back(seconds(Clock::now() - t0));
            next += std::chrono::microseconds(16'667);
            // Polls the store's word until the next frame is due.
            while (Clock::now() < next) {
                const std::uint64_t saved = store->framesSaved();
                const auto now = Clock::now();
                std::size_t done = 0;
                while (done < waiting.size() && waiting[done].first <= saved) {
                    ours.push_back(seconds(now - waiting[done].second));
                    ++done;
                }
                waiting.erase(waiting.begin(), waiting.begin() + static_cast<long>(done));
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        store->flush();
    }
    std::string fault;
    if (ours.size() < 200) fault += "; only " + std::to_string(ours.size()) + " frames were said to be saved in time";
    if (store->stats().failedCommits > 0) fault += "; ours failed commits";
    if (!wal.ok()) fault += "; the synchronous commit failed";
    const double median = quantile(ours, 0.5), p99 = quantile(ours, 0.99);
    const double syncMedian = quantile(sync, 0.5), syncP99 = quantile(sync, 0.99);
    // The interval, plus room for a commit and a wake-up on a loaded machine.
    const double bound = 0.1 + std::max(0.05, 10 * syncP99);
    reportGoal("store_commit_latency",
               "ours median " + fmt(median * 1e3) + " ms, p99 " + fmt(p99 * 1e3) +
                   " ms from a frame's end to its "
                   "commit (a commit at most every 0.1 s); a synchronous WAL commit on the main thread median " +
                   fmt(syncMedian * 1e3) + " ms, p99 " + fmt(syncP99 * 1e3) + " ms; " + std::to_string(ours.size()) +
                   " frames, " + std::to_string(busy) + " threads keeping the other cores busy" + fault,
               "p99 <= 0.1 s + max(50 ms, 10x the synchronous p99) = " + fmt(bound * 1e3) + " ms, median <= 0.1 s",
               fault.empty() && p99 <= bound && median <= 0.1);
}

namespace {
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
