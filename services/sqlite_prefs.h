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
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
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
        // A passive checkpoint runs once the write-ahead log holds this many
        // pages, or has held any for this many seconds: a crash then leaves
        // a log of seconds of play, which a damaged log loses at worst.
        int checkpointPages = 1000;
        double checkpointInterval = 1.0;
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
    // How many frames (endFrame and flush calls) have ended so far, and how
    // many of them are committed whole: a crash of the game from here on
    // keeps every one of the latter. Main thread; 0 while nothing saves.
    std::uint64_t framesEnded() const { return frames_; }
    std::uint64_t framesSaved() const;

    // One stored value, of the kind it was last written as.
    using Value = std::variant<int, float, std::string>;
    // Every key with its value, sorted by key (listings such as a QA dump);
    // main thread, like the reads.
    std::vector<std::pair<std::string, Value>> snapshot() const;

private:
    // A key by its dense id (keys are never deleted, so an id stays valid).
    struct Key {
        std::uint32_t id = 0;
    };
    int getInt(Key key, int defaultValue) const;
    float getFloat(Key key, float defaultValue) const;
    std::string getString(Key key, std::string_view defaultValue) const;
    void setInt(Key key, int value);
    void setFloat(Key key, float value);
    void setString(Key key, std::string_view value);
    bool hasKey(Key key) const;

    // NewKey: a name the writer has not seen, in the cells after the record.
    enum class Kind : std::uint8_t { None, Int, Float, Text, NewKey };
    static constexpr std::uint32_t kMissing = std::numeric_limits<std::uint32_t>::max();
    // A value as the main thread holds it: ints and floats by their bits, a
    // text in shortTexts_ or texts_. Eight bytes, so the keys of a frame
    // share cache lines.
    struct Slot {
        Kind kind = Kind::None;
        std::uint32_t bits = 0;
    };
    // One set, as the frame hands it to the writer. A text's (or a new
    // name's) textSize bytes follow it: in the ring, in the next cells; in
    // an overflow buffer, in its text at offset bits.
    struct Record {
        std::uint32_t id;
        Kind kind;
        std::uint32_t bits;
        std::uint32_t textSize;
    };
    // A text as the main thread holds it: inline up to kShort bytes, a
    // line of its own and no allocation; longer, in texts_.
    static constexpr std::uint8_t kShort = 31, kLong = 255;
    struct alignas(32) ShortText {
        std::uint8_t size = 0;
        char bytes[kShort];
    };
    std::string_view heldText(std::uint32_t id) const;
    void holdText(std::uint32_t id, std::string_view text);
    // A cell of the ring: a set (the id and kind in tag, the value or the
    // size of a text or name in bits), or eight bytes of the text after one.
    struct Cell {
        std::uint32_t tag;
        std::uint32_t bits;
    };
    static constexpr std::uint32_t kRingIds = 1u << 24;  // ids the tag holds; any others take the slow way
    static Cell cell(std::uint32_t id, Kind kind, std::uint32_t bits) {
        return {id << 8 | static_cast<std::uint32_t>(kind), bits};
    }
    static constexpr std::uint64_t cellsFor(std::uint64_t textSize) {
        return 1 + (textSize + sizeof(Cell) - 1) / sizeof(Cell);
    }
    // The sets of frames that did not fit in the ring, on their way to the writer.
    struct Frames {
        std::vector<Record> records;
        std::vector<char> text;
        std::vector<std::pair<std::uint32_t, std::string>> newKeys;  // names the writer has not seen
        bool empty() const { return records.empty() && newKeys.empty(); }
    };
    // Overflow frames go after the ring's cells before at.
    struct Spill {
        std::uint64_t at;
        std::unique_ptr<Frames> frames;
    };
    // The writer's copy of a value not yet committed, or committed.
    struct Unsaved {
        Kind kind = Kind::None;
        bool dirty = false;
        std::uint32_t bits = 0;
        std::string text;
    };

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
    sqlite3* reopen(std::string& why) const;
    void startWriter();
    std::uint32_t find(std::string_view name) const;
    std::uint32_t intern(std::string_view name);
    void growIndex();
    void clearValues();
    int valueCount() const;
    // The id of a key read from the file, or kMissing when the file held it twice.
    std::uint32_t loaded(std::string_view name);
    void put(std::uint32_t id, Kind kind, std::uint32_t bits);
    void putText(std::uint32_t id, std::string_view text);
    const Slot* slot(std::uint32_t id) const { return id < slotCount_ ? &slotData_[id] : nullptr; }
    // Main thread: appends a set for the writer (bytes: its text or name).
    void record(Record r, const char* bytes);
    bool roomFor(std::size_t cells);
    // Main thread: hands every whole frame recorded so far to the writer.
    void publish();
    void publishSpill();
    void wakeWriter();
    void emitWriterLines();
    double now() const;

    // Writer thread.
    void run();
    bool prepareStatements();
    void absorb(Frames& frames);
    void absorbRing(std::uint64_t from, std::uint64_t to);
    // One set: the key turns dirty unless it already holds that value.
    void absorbSet(std::uint32_t id, Kind kind, std::uint32_t bits, std::string_view text);
    bool commit();
    // SQLITE_OK, or the failure and why.
    int tryCommit(std::string& why);
    // quiet: a failure says nothing (the commit that asked for it will).
    void checkpoint(bool truncate, bool quiet = false);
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

    // Main thread: every key by id, with an open-addressing index of their names.
    std::vector<std::string> names_;
    std::vector<std::string> texts_;
    std::vector<ShortText> shortTexts_;
    std::vector<std::uint64_t> index_;  // (name hash >> 32) << 32 | (id + 1); 0 is free
    // The sets of frames, main thread to writer: a ring of cells the main
    // thread fills and the writer empties, told apart by two counters.
    // What a frame touches shares one cache line: a frame that finds the
    // caches cold (the game did much else since the last) pays per line.
    static constexpr std::uint64_t kRingCells = 1 << 17;
    // The fields every frame reads, one line of their own: main thread only,
    // but for the two flags the writer seldom sets (when it has a line to log,
    // when it goes to sleep with nothing to do).
    alignas(64) Slot* slotData_ = nullptr;  // slots_, as of the last key added
    ShortText* shortData_ = nullptr;        // shortTexts_, likewise
    std::unique_ptr<Cell[]> ring_;
    std::uint64_t head_ = 0;      // the next cell to fill
    std::uint64_t tailSeen_ = 0;  // tail_ when last read
    std::uint32_t slotCount_ = 0;
    bool recording_ = false;  // a writer runs
    bool spilling_ = false;   // the rest of this frame goes to overflow_
    std::atomic<bool> hasLines_{false};
    std::atomic<bool> writerIdle_{false};  // set as the writer goes to sleep with nothing to do
    std::uint64_t handedOver_ = 0;         // published_ as this thread last stored it
    std::uint64_t frames_ = 0;             // frames ended
    std::uint64_t lastChange_ = 0;         // the last frame that handed anything over
    // Stored by the main thread each frame, read by the writer: a line the
    // main thread only ever writes to.
    alignas(64) std::atomic<std::uint64_t> published_{0};  // cells before this are whole frames
    std::atomic<std::uint64_t> publishedFrame_{0};         // their frames: stored after published_
    alignas(64) std::atomic<std::uint64_t> tail_{0};       // cells before this the writer has read
    alignas(64) std::vector<Slot> slots_;
    std::uint64_t spillAt_ = 0;         // main: head_ when it began
    std::unique_ptr<Frames> overflow_;  // main

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable flushed_;
    std::vector<Spill> queued_;  // overflow frames waiting for the writer, oldest first
    bool absorbing_ = false;     // the writer holds frames it took
    std::size_t unsaved_ = 0;    // values the writer holds but has not committed

    // Writer thread: the latest value of every key, and the ids changed since the last commit.
    std::vector<std::string> writerNames_;
    std::vector<Unsaved> writerValues_;
    std::vector<std::uint32_t> writerDirty_;
    std::vector<std::pair<bool, std::string>> lines_;
    bool stop_ = false;
    std::uint64_t flushWanted_ = 0;
    std::uint64_t flushDone_ = 0;
    double lastCommit_ = 0;
    bool failing_ = false;
    std::string lastFailure_;  // why the latest commit failed
    int walPages_ = 0;
    struct Statements;
    std::unique_ptr<Statements> statements_;

    double lastCheckpoint_ = 0;
    bool syncFailing_ = false;
    std::atomic<std::uint64_t> savedFrame_{0};  // frames up to this one are committed
    std::atomic<std::uint64_t> commits_{0};
    std::atomic<std::uint64_t> failedCommits_{0};
    std::atomic<std::uint64_t> checkpoints_{0};

    std::thread writer_;
};

// The paths of every frame, inline: a frame that finds the caches cold pays
// for each line of code it runs as well.

inline void SqlitePrefs::put(std::uint32_t id, Kind kind, std::uint32_t bits) {
    if (id >= slotCount_) return;  // not a key of this store
    Slot& s = slotData_[id];
    // While the writer is awake the value before is not read: after the
    // frame's sleep that line is cold, and a load waits where a store does
    // not; the writer drops a set of what is already there. While it sleeps
    // with nothing to do, such a set must not wake it, so only then is it
    // looked at. Floats compare by their bits: -0.0 over 0.0 is a change.
    if (writerIdle_.load(std::memory_order_relaxed) && s.kind == kind && s.bits == bits) return;
    s = Slot{kind, bits};
    if (!recording_) return;
    if (!spilling_ && id < kRingIds && head_ + 1 - tailSeen_ <= kRingCells) {
        ring_[head_++ % kRingCells] = cell(id, kind, bits);
        return;
    }
    record({id, kind, bits, 0}, nullptr);
}

inline void SqlitePrefs::putText(std::uint32_t id, std::string_view text) {
    if (id >= slotCount_) return;
    Slot& s = slotData_[id];
    const bool quiet = writerIdle_.load(std::memory_order_relaxed) && s.kind == Kind::Text;  // as in put()
    if (text.size() <= kShort) {
        ShortText& held = shortData_[id];
        if (quiet && held.size == text.size() && std::memcmp(held.bytes, text.data(), text.size()) == 0) return;
        held.size = static_cast<std::uint8_t>(text.size());
        std::memcpy(held.bytes, text.data(), text.size());
    } else {
        if (quiet && heldText(id) == text) return;
        holdText(id, text);
    }
    s.kind = Kind::Text;
    if (!recording_) return;
    const auto size = static_cast<std::uint32_t>(text.size());
    const std::uint64_t cells = cellsFor(size), at = head_ % kRingCells;
    if (!spilling_ && id < kRingIds && head_ + cells - tailSeen_ <= kRingCells && at + cells <= kRingCells) {
        ring_[at] = cell(id, Kind::Text, size);
        std::memcpy(&ring_[at + 1], text.data(), size);
        head_ += cells;
        return;
    }
    record({id, Kind::Text, 0, size}, text.data());  // the ring wraps, or is full
}

inline void SqlitePrefs::setString(Key key, std::string_view value) { putText(key.id, value); }
inline void SqlitePrefs::setInt(Key key, int value) { put(key.id, Kind::Int, static_cast<std::uint32_t>(value)); }
inline void SqlitePrefs::setFloat(Key key, float value) {
    put(key.id, Kind::Float, std::bit_cast<std::uint32_t>(value));
}

inline void SqlitePrefs::publish() {
    if (spilling_) return publishSpill();
    if (head_ == handedOver_) return;
    handedOver_ = head_;
    lastChange_ = frames_;
    published_.store(head_, std::memory_order_release);
    // The writer reads the frame first: a frame it sees is in the cells it then takes.
    publishedFrame_.store(frames_, std::memory_order_release);
    // The writer wakes itself when its commit is due, so a frame wakes it
    // only after it found nothing to commit and went to sleep. It sets the
    // flag, then reads published_; this stores published_, then reads the
    // flag, and one of the two must see the other's store: both fence
    // between the two. (Forcing the barrier on this thread from the writer's
    // side instead saves a few nanoseconds a frame, which no goal needs.)
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (writerIdle_.load(std::memory_order_relaxed)) wakeWriter();
}

inline void SqlitePrefs::endFrame() {
    if (hasLines_.load(std::memory_order_relaxed)) emitWriterLines();
    ++frames_;
    if (recording_) publish();
}

}  // namespace services_impl
