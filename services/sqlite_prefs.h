// The save store on disk: a SQLite file under the data directory, read into
// memory at launch and written back by a thread of its own.
//
// A host opens it once at launch and installs it:
//
//   services_impl::Log log;
//   auto prefs = services_impl::SqlitePrefs::open(
//       dataDirFlag.empty() ? services_impl::defaultDataDir() : dataDirFlag, log);
//   Services s;
//   s.prefs = prefs.get();          // the runtime calls endFrame() and flush()
//   ...
//   prefs.reset();                  // at exit, after the runtime is gone
//
// The file is <dataDir>/progress.db. Each launch whose file opens clean
// copies it to progress.db.backup, unless the backup holds more values. open()
// never fails: a damaged file (not a database, malformed, without its table)
// is renamed progress.db.corrupt-<UTC time> (its log with it) and never
// written, the backup (or else an empty store) takes its place, and one error
// line in the log names both files; a missing or empty file beside a backup
// with values is restored from it. Trouble that passes (a full disk, an I/O
// error, a permission, another process) moves no file: the session runs on
// what could be read and the writer keeps trying to save it all; one error
// line names the cause.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/debug_log.h"
#include "platform/prefs_store.h"

struct sqlite3;

namespace services_impl {

class SqlitePrefs final : public PrefsStore {
public:
    struct Options {
        // The writer commits at most this often (seconds); a crash loses at
        // most this much of the latest writes.
        double commitInterval = 0.1;
        // A passive checkpoint runs once the write-ahead log holds this many pages.
        int checkpointPages = 1000;
        // Seconds on any steady scale, read from both threads; tests and
        // benchmarks inject simulated time. Empty: the steady clock.
        std::function<double()> clock;
    };

    // What the writer has done so far; readable from any thread.
    struct Stats {
        std::uint64_t commits = 0;
        std::uint64_t failedCommits = 0;
        std::uint64_t checkpoints = 0;
    };

    // Opens (or creates) <dataDir>/progress.db, repairing it as described
    // above; log receives the store's lines and must outlive the store.
    static std::unique_ptr<SqlitePrefs> open(const std::string& dataDir, DebugLog& log);
    static std::unique_ptr<SqlitePrefs> open(const std::string& dataDir, DebugLog& log, Options options);

    // The file name inside the data directory.
    static constexpr const char* kFileName = "progress.db";

    // Commits everything still pending, syncs it and stops the writer.
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    // All of these are for the main thread only.
    int getInt(std::string_view key, int defaultValue = 0) const override;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;
    void setInt(std::string_view key, int value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    // Hands this frame's writes to the writer as one unit; never touches the disk.
    void endFrame() override;
    // Ends the current frame, then waits until everything is committed and synced.
    void flush() override;

    // The database file; empty when the store runs in memory only.
    const std::string& path() const { return path_; }
    Stats stats() const;
    // Every write handed over so far is committed; exact once flush() returns.
    bool allSaved() const;

    // One stored value, of the kind it was last written as.
    using Value = std::variant<int, float, std::string>;
    // Every key with its value, sorted by key (listings such as a QA dump);
    // main thread, like the reads.
    std::vector<std::pair<std::string, Value>> snapshot() const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Cache = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;
    // Keys point into the cache, whose entries are never removed once the
    // writer runs, and whose key strings never change: a set copies no key.
    using Batch = std::vector<std::pair<const std::string*, Value>>;

    SqlitePrefs(DebugLog& log, Options options);
    enum class LoadResult { Ok, Busy, Damaged, Trouble, TroubleAfterReading };
    // Opens path, checks it and reads every value into the cache; on failure
    // leaves the store closed and says why. After TroubleAfterReading the
    // cache holds the whole file; after any other failure it is empty.
    LoadResult load(const std::string& path, std::string& problem);
    bool readRows(sqlite3* db, int& rc);
    // Reads path into the cache without writing anything beside it.
    bool readOnly(const std::string& path);
    // The session saves to path once it opens: everything in the cache is queued.
    void keepTrying(const std::string& path);
    // Writer thread: path_ opened for writes after trouble, or null.
    sqlite3* reopen() const;
    void startWriter();
    void set(std::string_view key, Value value);
    template <class T>
    T get(std::string_view key, T defaultValue) const;
    void handOver();  // caller holds mutex_
    void emitWriterLines();
    double now() const;

    // Writer thread.
    void run();
    bool prepareStatements();
    bool commit(Batch& batch);
    void checkpoint(bool truncate);
    void takeBackup();
    void writerLine(bool error, std::string line);

    DebugLog& log_;
    Options options_;
    bool clockInjected_ = false;
    std::string path_;
    sqlite3* db_ = nullptr;
    bool backupAtLaunch_ = false;  // the file opened clean
    bool retrying_ = false;        // db_ is opened by the writer once the trouble passes
    int launchRows_ = 0;

    Cache cache_;
    Batch frame_;  // this frame's writes, main thread only

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable flushed_;
    Batch pending_;  // whole frames waiting for the writer
    std::vector<std::pair<bool, std::string>> lines_;
    std::atomic<bool> hasLines_{false};
    bool writerIdle_ = false;
    bool stop_ = false;
    std::uint64_t flushWanted_ = 0;
    std::uint64_t flushDone_ = 0;
    double lastCommit_ = 0;
    bool failing_ = false;
    int walPages_ = 0;
    struct Statements;
    std::unique_ptr<Statements> statements_;

    std::atomic<std::uint64_t> commits_{0};
    std::atomic<std::uint64_t> failedCommits_{0};
    std::atomic<std::uint64_t> checkpoints_{0};

    std::thread writer_;
};

}  // namespace services_impl
