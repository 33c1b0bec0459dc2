// The main thread's table of values and the writer thread.
//
// The main thread only touches memory: a key's name is interned once to a
// dense id, a set by name overwrites the value in place and appends an
// eight-byte cell to a ring of its own, and endFrame hands the frame to the
// writer by storing one counter and a fence; no lock, no allocation. The
// writer folds what the ring holds into its own copy (the last write of a
// key wins) and commits the changed keys in one transaction; it only ever
// sees whole frames, so a frame is on disk entirely or not at all. Frames
// that find the ring full (the writer far behind) go to a buffer handed
// over under the lock instead. It wakes at most every commitInterval. With
// synchronous=NORMAL a commit only reaches the OS, which survives a crash of
// the game; flush() also checkpoints with fsync, which survives losing power.
// SQLite's own checkpoints are off because one of them takes tens of
// milliseconds; the writer runs its own where nobody waits, a second after
// the log last took frames, so a crash leaves seconds of play in the log.
#include "services/sqlite_prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <limits>
#include <string_view>

namespace services_impl {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// Frame times summed in floating point land a hair short of the interval.
constexpr double kClockSlack = 1e-6;
constexpr std::size_t kCell = 8;

// Eight bytes at a time: the keys are short, and a lookup by name is the
// whole cost of a set by name.
std::uint64_t hashName(std::string_view s) {
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ s.size();
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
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
}

SqlitePrefs::~SqlitePrefs() {
    if (writer_.joinable()) {
        publish();
        {
            std::lock_guard lock(mutex_);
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
    if (head_ != handedOver_ || spilling_) return false;  // a frame not ended yet
    std::lock_guard lock(mutex_);
    return queued_.empty() && tail_.load() == head_ && !absorbing_ && unsaved_ == 0;
}

std::uint64_t SqlitePrefs::framesSaved() const {
    if (!writer_.joinable()) return 0;
    // Frames that handed nothing over are saved once the frames before them are.
    const std::uint64_t saved = savedFrame_.load(std::memory_order_acquire);
    return saved >= lastChange_ && !spilling_ && head_ == handedOver_ ? frames_ : saved;
}

double SqlitePrefs::now() const { return options_.clock(); }

// ---- the main thread's table -------------------------------------------

std::uint32_t SqlitePrefs::find(std::string_view name) const {
    if (index_.empty()) return kMissing;
    const std::uint64_t h = hashName(name), tag = h >> 32, mask = index_.size() - 1;
    for (std::uint64_t i = h & mask;; i = (i + 1) & mask) {
        const std::uint64_t e = index_[i];
        if (e == 0) return kMissing;
        const auto id = static_cast<std::uint32_t>(e) - 1;
        if ((e >> 32) == tag && names_[id] == name) return id;
    }
}

void SqlitePrefs::growIndex() {
    // At most half full, so a probe ends after a slot or two.
    std::vector<std::uint64_t> bigger(std::max<std::size_t>(64, index_.size() * 2), 0);
    const std::uint64_t mask = bigger.size() - 1;
    for (std::uint32_t id = 0; id < names_.size(); ++id) {
        const std::uint64_t h = hashName(names_[id]);
        std::uint64_t i = h & mask;
        while (bigger[i] != 0) i = (i + 1) & mask;
        bigger[i] = (h >> 32) << 32 | (id + 1ull);
    }
    index_.swap(bigger);
}

std::uint32_t SqlitePrefs::intern(std::string_view name) {
    std::uint32_t id = find(name);
    if (id != kMissing) return id;
    id = static_cast<std::uint32_t>(names_.size());
    names_.emplace_back(name);
    slots_.emplace_back();
    texts_.emplace_back();
    shortTexts_.emplace_back();
    shortData_ = shortTexts_.data();
    slotData_ = slots_.data();
    slotCount_ = static_cast<std::uint32_t>(slots_.size());
    if (names_.size() * 2 > index_.size()) {
        growIndex();
    } else {
        const std::uint64_t h = hashName(name), mask = index_.size() - 1;
        std::uint64_t i = h & mask;
        while (index_[i] != 0) i = (i + 1) & mask;
        index_[i] = (h >> 32) << 32 | (id + 1ull);
    }
    if (recording_) record({id, Kind::NewKey, 0, static_cast<std::uint32_t>(name.size())}, name.data());
    return id;
}

void SqlitePrefs::clearValues() {
    names_.clear();
    slots_.clear();
    texts_.clear();
    shortTexts_.clear();
    slotData_ = nullptr;
    shortData_ = nullptr;
    slotCount_ = 0;
    index_.clear();
}

int SqlitePrefs::valueCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](auto& s) { return s.kind != Kind::None; }));
}

std::uint32_t SqlitePrefs::loaded(std::string_view name) {
    const std::uint32_t id = intern(name);
    return slots_[id].kind == Kind::None ? id : kMissing;
}

std::string_view SqlitePrefs::heldText(std::uint32_t id) const {
    const ShortText& t = shortTexts_[id];
    return t.size == kLong ? std::string_view(texts_[id]) : std::string_view(t.bytes, t.size);
}

void SqlitePrefs::holdText(std::uint32_t id, std::string_view text) {
    ShortText& t = shortTexts_[id];
    if (text.size() <= kShort) {
        t.size = static_cast<std::uint8_t>(text.size());
        std::memcpy(t.bytes, text.data(), text.size());
    } else {
        t.size = kLong;
        texts_[id].assign(text);
    }
}

int SqlitePrefs::getInt(Key key, int defaultValue) const {
    const Slot* s = slot(key.id);
    return s && s->kind == Kind::Int ? static_cast<int>(s->bits) : defaultValue;
}
float SqlitePrefs::getFloat(Key key, float defaultValue) const {
    const Slot* s = slot(key.id);
    return s && s->kind == Kind::Float ? std::bit_cast<float>(s->bits) : defaultValue;
}
std::string SqlitePrefs::getString(Key key, std::string_view defaultValue) const {
    const Slot* s = slot(key.id);
    return std::string(s && s->kind == Kind::Text ? heldText(key.id) : defaultValue);
}
bool SqlitePrefs::hasKey(Key key) const {
    const Slot* s = slot(key.id);
    return s && s->kind != Kind::None;
}

int SqlitePrefs::getInt(std::string_view key, int defaultValue) const { return getInt(Key{find(key)}, defaultValue); }
float SqlitePrefs::getFloat(std::string_view key, float defaultValue) const {
    return getFloat(Key{find(key)}, defaultValue);
}
std::string SqlitePrefs::getString(std::string_view key, std::string_view defaultValue) const {
    return getString(Key{find(key)}, defaultValue);
}
bool SqlitePrefs::hasKey(std::string_view key) const { return hasKey(Key{find(key)}); }

std::vector<std::pair<std::string, SqlitePrefs::Value>> SqlitePrefs::snapshot() const {
    std::vector<std::pair<std::string, Value>> all;
    for (std::uint32_t id = 0; id < slots_.size(); ++id) {
        const Slot& s = slots_[id];
        if (s.kind == Kind::Int) all.emplace_back(names_[id], static_cast<int>(s.bits));
        if (s.kind == Kind::Float) all.emplace_back(names_[id], std::bit_cast<float>(s.bits));
        if (s.kind == Kind::Text) all.emplace_back(names_[id], std::string(heldText(id)));
    }
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return all;
}

void SqlitePrefs::setInt(std::string_view key, int value) { setInt(Key{intern(key)}, value); }
void SqlitePrefs::setFloat(std::string_view key, float value) { setFloat(Key{intern(key)}, value); }
void SqlitePrefs::setString(std::string_view key, std::string_view value) { setString(Key{intern(key)}, value); }

// ---- handing frames over -------------------------------------------------

bool SqlitePrefs::roomFor(std::size_t cells) {
    if (spilling_) return false;  // the frame stays in order: once spilled, all of it
    if (head_ + cells - tailSeen_ <= kRingCells) return true;
    tailSeen_ = tail_.load(std::memory_order_acquire);
    return head_ + cells - tailSeen_ <= kRingCells;
}

void SqlitePrefs::record(Record r, const char* bytes) {
    static_assert(sizeof(Cell) == kCell);
    const std::size_t size = bytes ? r.textSize : 0;
    if (r.id < kRingIds && roomFor(cellsFor(size))) {
        ring_[head_++ % kRingCells] = cell(r.id, r.kind, bytes ? r.textSize : r.bits);
        for (std::size_t at = 0; at < size; at += kCell)
            std::memcpy(&ring_[head_++ % kRingCells], bytes + at, std::min(kCell, size - at));
        return;
    }
    if (!spilling_) {
        spilling_ = true;
        spillAt_ = head_;
        overflow_ = std::make_unique<Frames>();
    }
    Frames& f = *overflow_;
    if (r.kind == Kind::NewKey) {
        f.newKeys.emplace_back(r.id, std::string(bytes, size));
        return;
    }
    if (bytes) {
        r.bits = static_cast<std::uint32_t>(f.text.size());
        f.text.insert(f.text.end(), bytes, bytes + size);
    }
    f.records.push_back(r);
}

void SqlitePrefs::publishSpill() {
    bool wake = false;
    {
        // The ring's cells of this frame and its overflow reach the writer together.
        std::lock_guard lock(mutex_);
        queued_.push_back({spillAt_, std::move(overflow_)});
        published_.store(head_);
        publishedFrame_.store(frames_);
        handedOver_ = head_;
        lastChange_ = frames_;
        wake = writerIdle_.load();
    }
    spilling_ = false;
    if (wake) wakeWriter();
}

void SqlitePrefs::wakeWriter() {
    std::lock_guard lock(mutex_);
    wake_.notify_one();
}

void SqlitePrefs::flush() {
    ++frames_;
    if (!writer_.joinable()) return;
    publish();
    {
        std::unique_lock lock(mutex_);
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

void SqlitePrefs::startWriter() {
    // The writer starts from what was read; after trouble at launch it saves every value once it can.
    writerNames_ = names_;
    writerValues_.assign(slots_.size(), Unsaved{});
    for (std::uint32_t id = 0; id < slots_.size(); ++id) {
        Unsaved& u = writerValues_[id];
        u.kind = slots_[id].kind;
        u.bits = slots_[id].bits;
        u.text = heldText(id);
        if (retrying_ && u.kind != Kind::None) {
            u.dirty = true;
            writerDirty_.push_back(id);
        }
    }
    unsaved_ = writerDirty_.size();
    ring_ = std::make_unique<Cell[]>(kRingCells);  // zeroed: its pages are there before play
    recording_ = true;
    writer_ = std::thread(&SqlitePrefs::run, this);
}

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

namespace {
template <class Names, class Values>
void learnName(Names& names, Values& values, std::uint32_t id, std::string name) {
    if (id >= names.size()) {
        names.resize(id + 1);
        values.resize(id + 1);
    }
    names[id] = std::move(name);
}
}  // namespace

void SqlitePrefs::absorb(Frames& frames) {
    for (auto& [id, name] : frames.newKeys) learnName(writerNames_, writerValues_, id, std::move(name));
    for (const Record& r : frames.records)
        absorbSet(
            r.id, r.kind, r.bits,
            r.kind == Kind::Text ? std::string_view(frames.text.data() + r.bits, r.textSize) : std::string_view());
}

void SqlitePrefs::absorbSet(std::uint32_t id, Kind kind, std::uint32_t bits, std::string_view text) {
    Unsaved& u = writerValues_[id];
    // Writing what is already there changes nothing on disk either. Floats
    // compare by their bits: -0.0 over 0.0 is a change, NaN over NaN is not.
    if (u.kind == kind && (kind == Kind::Text ? u.text == text : u.bits == bits)) return;
    u.kind = kind;
    if (kind == Kind::Text)
        u.text.assign(text);
    else
        u.bits = bits;
    if (!u.dirty) {
        u.dirty = true;
        writerDirty_.push_back(id);
    }
}

void SqlitePrefs::absorbRing(std::uint64_t from, std::uint64_t to) {
    std::string bytes;
    while (from < to) {
        const Cell c = ring_[from++ % kRingCells];
        const Record r{c.tag >> 8, static_cast<Kind>(c.tag & 0xff), c.bits, c.bits};
        if (r.kind == Kind::Text || r.kind == Kind::NewKey) {
            bytes.resize(r.textSize);
            for (std::size_t at = 0; at < r.textSize; at += kCell)
                std::memcpy(bytes.data() + at, &ring_[from++ % kRingCells],
                            std::min<std::size_t>(kCell, r.textSize - at));
        }
        if (r.kind == Kind::NewKey) {
            learnName(writerNames_, writerValues_, r.id, bytes);
            continue;
        }
        absorbSet(r.id, r.kind, r.bits, r.kind == Kind::Text ? std::string_view(bytes) : std::string_view());
    }
}

void SqlitePrefs::run() {
    // Without a connection (the file was in trouble at launch) commit() keeps reopening it.
    if (db_) {
        if (backupAtLaunch_) takeBackup();
        if (!prepareStatements())
            writerLine(true, "save store: cannot prepare writes to " + path_ + " (" + sqlite3_errmsg(db_) + ")");
    }
    lastCheckpoint_ = now();  // the file is as good as checkpointed at launch
    std::vector<Spill> taken;
    std::uint64_t tail = 0;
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
        if (queued_.empty() && writerDirty_.empty() && published_.load() == tail && !urgent) {
            // The next frame with a change wakes it: it stores published_,
            // then reads the flag; this sets the flag, then reads published_.
            writerIdle_.store(true, std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_seq_cst);  // the frame's side fences too
            if (published_.load(std::memory_order_acquire) == tail) wake_.wait(lock);
            writerIdle_.store(false, std::memory_order_relaxed);
            continue;
        }
        const std::uint64_t ticket = flushWanted_;
        const bool stopping = stop_;
        const std::uint64_t frame = publishedFrame_.load(std::memory_order_acquire);
        const std::uint64_t head = published_.load(std::memory_order_acquire);
        taken.swap(queued_);
        absorbing_ = true;
        const double started = now();
        lock.unlock();

        // Oldest first, so that the last write of a key wins. What a failed
        // commit leaves stays dirty and goes with the next attempt.
        for (Spill& spill : taken) {
            absorbRing(tail, spill.at);
            tail = spill.at;
            absorb(*spill.frames);
        }
        absorbRing(tail, head);
        tail = head;
        tail_.store(tail, std::memory_order_release);
        // Frames that changed nothing start no interval: the writer goes to
        // sleep after them, and the next change goes out at once.
        if (!writerDirty_.empty()) {
            lastCommit_ = started;
            commit();
        }
        if (writerDirty_.empty()) savedFrame_.store(frame, std::memory_order_release);
        if (urgent)
            checkpoint(true);
        else if (walPages_ >= options_.checkpointPages ||
                 (walPages_ > 0 && started >= lastCheckpoint_ + options_.checkpointInterval))
            checkpoint(false);

        taken.clear();
        lock.lock();
        absorbing_ = false;
        unsaved_ = writerDirty_.size();
        if (urgent) {
            flushDone_ = ticket;
            flushed_.notify_all();
            if (stopping) break;
        }
    }
    if (!writerDirty_.empty()) {
        lines_.emplace_back(true, "save store: " + std::to_string(writerDirty_.size()) +
                                      " writes could not be saved to " + path_ + " before closing" +
                                      (lastFailure_.empty() ? "" : " (" + lastFailure_ + ")"));
        hasLines_.store(true);
    }
}

bool SqlitePrefs::commit() {
    std::string why;
    int rc = tryCommit(why);
    // A full disk: the log cannot grow. A checkpoint lets the next commit
    // write the log from its start, in the space the file already holds, so
    // the frames need not wait for the next pause to be saved.
    if ((rc & 0xff) == SQLITE_FULL) {
        checkpoint(false, true);
        rc = tryCommit(why);
    }
    if (rc == SQLITE_OK) {
        commits_.fetch_add(1);
        if (failing_) writerLine(false, "save store: saving to " + path_ + " works again");
        failing_ = false;
        return true;
    }
    failedCommits_.fetch_add(1);
    lastFailure_ = why;
    // One line when saving starts failing, not one every tenth of a second.
    if (!failing_)
        writerLine(true, "save store: cannot save progress to " + path_ + " (" + why + "); will keep trying");
    failing_ = true;
    return false;
}

int SqlitePrefs::tryCommit(std::string& why) {
    why.clear();
    if (!db_ && retrying_ && (db_ = reopen(why)) && !prepareStatements()) {
        why = "cannot prepare writes: " + std::string(sqlite3_errmsg(db_));
        statements_.reset();
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    if (!statements_ || !statements_->upsert) {
        if (why.empty()) why = "the file is not open";
        return SQLITE_CANTOPEN;
    }
    Statements& s = *statements_;
    auto step = [](sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    };
    bool ok = step(s.begin);
    for (std::size_t i = 0; ok && i < writerDirty_.size(); ++i) {
        const std::uint32_t id = writerDirty_[i];
        const std::string& key = writerNames_[id];
        const Unsaved& u = writerValues_[id];
        sqlite3_bind_text(s.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (u.kind == Kind::Int)
            sqlite3_bind_int(s.upsert, 2, static_cast<int>(u.bits));
        else if (u.kind == Kind::Float)
            sqlite3_bind_double(s.upsert, 2, static_cast<double>(std::bit_cast<float>(u.bits)));
        else
            sqlite3_bind_text(s.upsert, 2, u.text.data(), static_cast<int>(u.text.size()), SQLITE_STATIC);
        ok = step(s.upsert);
    }
    sqlite3_clear_bindings(s.upsert);
    if (ok) ok = step(s.commit);
    if (ok) {
        for (std::uint32_t id : writerDirty_) writerValues_[id].dirty = false;
        writerDirty_.clear();
        return SQLITE_OK;
    }
    // Read before the rollback, which would replace them.
    const int rc = sqlite3_extended_errcode(db_);
    const int err = sqlite3_system_errno(db_);
    why = sqlite3_errmsg(db_);
    if (err != 0 && (rc & 0xff) != SQLITE_BUSY) why += std::string(": ") + std::strerror(err);
    if (sqlite3_get_autocommit(db_) == 0) step(s.rollback);
    return rc == SQLITE_OK ? SQLITE_ERROR : rc;
}

void SqlitePrefs::checkpoint(bool truncate, bool quiet) {
    if (!db_) return;
    int logPages = 0, copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE,
                                       &logPages, &copied);
    if (rc != SQLITE_OK) {
        // Saving goes on without it; the next one is tried a moment later.
        lastCheckpoint_ = now();
        if (!quiet && !syncFailing_) {
            std::string why = sqlite3_errmsg(db_);
            if (const int err = sqlite3_system_errno(db_)) why += std::string(": ") + std::strerror(err);
            writerLine(true, "save store: cannot sync " + path_ + " (" + why + ")");
            syncFailing_ = true;  // one line until a sync works again
        }
        return;
    }
    syncFailing_ = false;
    checkpoints_.fetch_add(1);
    lastCheckpoint_ = now();
    if (truncate || copied >= logPages) walPages_ = 0;
}

}  // namespace services_impl
