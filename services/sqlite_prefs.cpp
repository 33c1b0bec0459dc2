// The cache and the writer thread.
//
// The main thread only touches memory: a set updates the cache and appends to
// the frame's list; endFrame moves that list, whole, to the writer's queue. The
// writer wakes at most every commitInterval, coalesces what queued up (the last
// write of a key wins) and commits it in one transaction, so a frame is on disk
// entirely or not at all. With synchronous=NORMAL a commit only reaches the OS,
// which survives a crash of the game; flush() also checkpoints with fsync,
// which survives losing power. SQLite's own checkpoints are off because one of
// them takes tens of milliseconds; the writer runs its own where nobody waits.
#include "services/sqlite_prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace services_impl {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// Frame times summed in floating point land a hair short of the interval.
constexpr double kClockSlack = 1e-6;
constexpr std::size_t kFrameCapacity = 64, kPendingCapacity = 2048;

bool sameValue(const SqlitePrefs::Value& a, const SqlitePrefs::Value& b) {
    if (a.index() != b.index()) return false;
    // Bitwise for floats: -0.0 over 0.0 is a change, and NaN over NaN is not.
    if (auto* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

// Keeps only the last write of each key.
void coalesce(std::vector<std::pair<const std::string*, SqlitePrefs::Value>>& batch) {
    std::unordered_set<const std::string*> seen;
    std::vector<bool> keep(batch.size());
    for (std::size_t i = batch.size(); i-- > 0;) keep[i] = seen.insert(batch[i].first).second;
    std::size_t out = 0;
    for (std::size_t i = 0; i < batch.size(); ++i)
        if (keep[i]) {
            if (out != i) batch[out] = std::move(batch[i]);
            ++out;
        }
    batch.resize(out);
}

int onWalCommit(void* pages, sqlite3*, const char*, int frames) {
    *static_cast<int*>(pages) = frames;
    return SQLITE_OK;
}

}  // namespace

struct SqlitePrefs::Statements {
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    ~Statements() {
        for (sqlite3_stmt* s : {begin, upsert, commit, rollback}) sqlite3_finalize(s);
    }
};

SqlitePrefs::SqlitePrefs(DebugLog& log, Options options) : log_(log), options_(std::move(options)) {
    clockInjected_ = static_cast<bool>(options_.clock);
    if (!options_.clock) {
        options_.clock = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    }
    lastCommit_ = -kNever;
    // Sized for a burst of frames between two commits, so that handing a
    // frame over does not reallocate on the main thread during play.
    frame_.reserve(kFrameCapacity);
    pending_.reserve(kPendingCapacity);
}

SqlitePrefs::~SqlitePrefs() {
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            handOver();
            stop_ = true;
        }
        wake_.notify_one();
        writer_.join();
    }
    emitWriterLines();
    statements_.reset();
    if (db_) sqlite3_close_v2(db_);
}

SqlitePrefs::Stats SqlitePrefs::stats() const { return {commits_.load(), failedCommits_.load(), checkpoints_.load()}; }

bool SqlitePrefs::allSaved() const {
    if (!writer_.joinable()) return false;
    std::lock_guard lock(mutex_);
    return pending_.empty() && frame_.empty();
}

double SqlitePrefs::now() const { return options_.clock(); }

template <class T>
T SqlitePrefs::get(std::string_view key, T defaultValue) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return defaultValue;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

int SqlitePrefs::getInt(std::string_view key, int defaultValue) const { return get<int>(key, defaultValue); }
float SqlitePrefs::getFloat(std::string_view key, float defaultValue) const { return get<float>(key, defaultValue); }
std::string SqlitePrefs::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return std::string(defaultValue);
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
}
bool SqlitePrefs::hasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

std::vector<std::pair<std::string, SqlitePrefs::Value>> SqlitePrefs::snapshot() const {
    std::vector<std::pair<std::string, Value>> all(cache_.begin(), cache_.end());
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return all;
}

void SqlitePrefs::setInt(std::string_view key, int value) { set(key, value); }
void SqlitePrefs::setFloat(std::string_view key, float value) { set(key, value); }
void SqlitePrefs::setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }

void SqlitePrefs::set(std::string_view key, Value value) {
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        it = cache_.emplace(std::string(key), std::move(value)).first;
    } else {
        // Writing what is already there changes nothing on disk either.
        if (sameValue(it->second, value)) return;
        it->second = std::move(value);
    }
    frame_.emplace_back(&it->first, it->second);
}

void SqlitePrefs::handOver() {
    // Moved rather than swapped: the queue and the frame keep their own capacities.
    pending_.insert(pending_.end(), std::make_move_iterator(frame_.begin()), std::make_move_iterator(frame_.end()));
    frame_.clear();
}

void SqlitePrefs::endFrame() {
    if (hasLines_.load(std::memory_order_relaxed)) emitWriterLines();
    if (!writer_.joinable()) {
        frame_.clear();  // memory only: the cache is all there is
        return;
    }
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        handOver();
        // The writer wakes itself when its commit is due, so a frame wakes it
        // only after it found nothing to commit and went to sleep.
        wake = writerIdle_ && !pending_.empty();
    }
    if (wake) wake_.notify_one();
}

void SqlitePrefs::flush() {
    if (!writer_.joinable()) {
        frame_.clear();
        return;
    }
    {
        std::unique_lock lock(mutex_);
        handOver();
        const std::uint64_t ticket = ++flushWanted_;
        wake_.notify_one();
        flushed_.wait(lock, [&] { return flushDone_ >= ticket; });
    }
    emitWriterLines();
}

void SqlitePrefs::emitWriterLines() {
    std::vector<std::pair<bool, std::string>> lines;
    {
        std::lock_guard lock(mutex_);
        lines.swap(lines_);
        hasLines_.store(false, std::memory_order_relaxed);
    }
    for (auto& [error, text] : lines) error ? log_.error(text) : log_.info(text);
}

void SqlitePrefs::writerLine(bool error, std::string line) {
    // The log belongs to the main thread: lines wait there for the next frame.
    std::lock_guard lock(mutex_);
    lines_.emplace_back(error, std::move(line));
    hasLines_.store(true, std::memory_order_relaxed);
}

void SqlitePrefs::startWriter() { writer_ = std::thread(&SqlitePrefs::run, this); }

bool SqlitePrefs::prepareStatements() {
    sqlite3_wal_hook(db_, &onWalCommit, &walPages_);
    statements_ = std::make_unique<Statements>();
    Statements& s = *statements_;
    return sqlite3_prepare_v2(db_, "BEGIN", -1, &s.begin, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_,
                              "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, &s.upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "COMMIT", -1, &s.commit, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "ROLLBACK", -1, &s.rollback, nullptr) == SQLITE_OK;
}

void SqlitePrefs::run() {
    // Without a connection (the file was in trouble at launch) commit() keeps reopening it.
    if (db_) {
        if (backupAtLaunch_) takeBackup();
        if (!prepareStatements())
            writerLine(true, "save store: cannot prepare writes to " + path_ + " (" + sqlite3_errmsg(db_) + ")");
    }
    Batch batch;
    batch.reserve(kPendingCapacity);
    std::unique_lock lock(mutex_);
    for (;;) {
        const bool urgent = stop_ || flushWanted_ > flushDone_;
        const bool due = now() + kClockSlack >= lastCommit_ + options_.commitInterval;
        if (!urgent && !due) {
            // Sleeps to the next commit even with nothing queued yet: in play
            // something always is by then, and the frames need not wake it.
            // An injected clock may run ahead of the steady one, so then the
            // writer looks at it every millisecond rather than having the
            // frames wake it: they run as in play, never calling the kernel.
            const double at = lastCommit_ + options_.commitInterval;
            wake_.wait_for(lock, std::chrono::duration<double>(std::min(at - now(), clockInjected_ ? 0.001 : 1.0)));
            continue;
        }
        if (pending_.empty() && !urgent) {
            writerIdle_ = true;  // the next frame with a change wakes it
            wake_.wait(lock);
            writerIdle_ = false;
            continue;
        }
        const std::uint64_t ticket = flushWanted_;
        const bool stopping = stop_;
        batch.swap(pending_);
        if (!batch.empty()) lastCommit_ = now();
        lock.unlock();

        const bool ok = batch.empty() || commit(batch);
        if (ok) batch.clear();
        if (urgent)
            checkpoint(true);
        else if (walPages_ >= options_.checkpointPages)
            checkpoint(false);

        lock.lock();
        if (!ok) {
            // Keep the frames for the next attempt, older before newer.
            batch.insert(batch.end(), std::make_move_iterator(pending_.begin()),
                         std::make_move_iterator(pending_.end()));
            pending_.clear();
            pending_.swap(batch);
        }
        if (urgent) {
            flushDone_ = ticket;
            flushed_.notify_all();
            if (stopping) break;
        }
    }
    if (!pending_.empty()) {
        lines_.emplace_back(true, "save store: " + std::to_string(pending_.size()) + " writes could not be saved to " +
                                      path_ + " before closing");
        hasLines_.store(true);
    }
}

bool SqlitePrefs::commit(Batch& batch) {
    coalesce(batch);
    if (!db_ && retrying_ && (db_ = reopen()) && !prepareStatements()) {
        statements_.reset();
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    if (!statements_ || !statements_->upsert) {
        failedCommits_.fetch_add(1);
        return false;
    }
    Statements& s = *statements_;
    auto step = [](sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    };
    bool ok = step(s.begin);
    for (std::size_t i = 0; ok && i < batch.size(); ++i) {
        const auto& [key, value] = batch[i];
        sqlite3_bind_text(s.upsert, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
        if (auto* v = std::get_if<int>(&value))
            sqlite3_bind_int(s.upsert, 2, *v);
        else if (auto* f = std::get_if<float>(&value))
            sqlite3_bind_double(s.upsert, 2, static_cast<double>(*f));
        else {
            const std::string& t = std::get<std::string>(value);
            sqlite3_bind_text(s.upsert, 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
        }
        ok = step(s.upsert);
    }
    sqlite3_clear_bindings(s.upsert);
    if (ok) ok = step(s.commit);
    if (ok) {
        commits_.fetch_add(1);
        if (failing_) writerLine(false, "save store: saving to " + path_ + " works again");
        failing_ = false;
        return true;
    }
    std::string why = sqlite3_errmsg(db_);
    if (sqlite3_get_autocommit(db_) == 0) step(s.rollback);
    failedCommits_.fetch_add(1);
    // One line when saving starts failing, not one every tenth of a second.
    if (!failing_)
        writerLine(true, "save store: cannot save progress to " + path_ + " (" + why + "); will keep trying");
    failing_ = true;
    return false;
}

void SqlitePrefs::checkpoint(bool truncate) {
    if (!db_) return;
    int logPages = 0, copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE,
                                       &logPages, &copied);
    if (rc != SQLITE_OK) {
        writerLine(true, "save store: cannot sync " + path_ + " (" + sqlite3_errmsg(db_) + ")");
        return;
    }
    checkpoints_.fetch_add(1);
    if (truncate || copied >= logPages) walPages_ = 0;
}

}  // namespace services_impl
