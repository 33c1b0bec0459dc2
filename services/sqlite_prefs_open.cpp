// Opening the save file, and what happens when it cannot be used.
//
// Damage and trouble are told apart. Damage is what SQLite reports as not a
// database or malformed, a failed quick check, or a store without its table:
// that file is never written to again; it is renamed aside together with its
// write-ahead log (a log left beside another file would be replayed into it),
// and the copy kept at the last good launch takes its place. Trouble is
// everything else (a full disk, an I/O error, a permission, another process
// holding the file): it passes, so every file stays where it is. The session
// then plays on what could be read, and the writer keeps trying to open the
// file and save it all.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "services/sqlite_prefs.h"

namespace services_impl {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT, WITHOUT ROWID";

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }
bool isDamage(int rc) { return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT; }

// Why a store file cannot be opened for writing, as the system says it:
// SQLite retries a refused open read-only and, for a log or an index it may
// not create, reports the errno of its last attempt ("No such file"), not
// the refusal. 0 when nothing refuses.
int openRefusal(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string file = path + suffix;
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        if (errno != ENOENT) return errno;
        // Missing: it must be made in the folder.
        if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0) return errno;
    }
    return 0;
}

// What SQLite says, with the system's reason where the disk said no; path:
// the file it was opening, for the real reason a refused open had.
std::string describe(sqlite3* db, int rc, const std::string& path = {}) {
    std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int primary = rc & 0xff;
    int err = db ? sqlite3_system_errno(db) : 0;
    if (primary == SQLITE_CANTOPEN && !path.empty())
        if (const int refused = openRefusal(path)) err = refused;
    if (err != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL ||
                     primary == SQLITE_PERM || primary == SQLITE_READONLY))
        why += std::string(": ") + std::strerror(err);
    return why;
}

// A failed quick check lists its findings as text; a page it could not read
// carries the error that stopped it ("error code=266"). Damage unless one
// of those is trouble.
int checkFailure(const std::string& findings) {
    static const std::string mark = "error code=";
    for (auto at = findings.find(mark); at != std::string::npos; at = findings.find(mark, at + 1)) {
        int rc = std::atoi(findings.c_str() + at + mark.size());
        if (!isDamage(rc)) return rc;
    }
    return SQLITE_CORRUPT;
}

// The first column of the first row of a statement without parameters.
bool queryText(sqlite3* db, const char* sql, std::string& out, int& rc) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(st);
    bool ok = rc == SQLITE_ROW;
    if (ok) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out = text ? text : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        out.clear();
        ok = true;
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return ok;
}

// A file name as a URI path: every byte but the unreserved ones and '/' is
// percent-encoded, so '?', '#' or '%' in a folder name stay part of the name.
std::string uriPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Opens a file only to read it, without a write-ahead log of its own: a
// backup never has one, and a store whose log is empty has nothing in it.
int openReadOnly(const std::string& path, bool immutable, sqlite3*& db) {
    db = nullptr;
    const std::string name = immutable ? uriPath(path) + "?immutable=1" : path;
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0), nullptr);
    if (rc == SQLITE_OK) sqlite3_extended_result_codes(db, 1);
    return rc;
}

std::string utcStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves path aside with its log and index; returns the new name, or empty
// (with ec set) when the file could not be moved.
std::string moveAside(const std::string& path, std::error_code& ec) {
    std::string base = path + ".corrupt-" + utcStamp();
    std::string aside = base;
    for (int n = 2; fs::exists(fs::symlink_status(aside)); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) return {};
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(fs::symlink_status(path + suffix))) fs::rename(path + suffix, aside + suffix, ignored);
    }
    return aside;
}

void removeWithLogs(const std::string& path) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix, ignored);
}

std::uintmax_t sizeOf(const std::string& path) {
    std::error_code ec;
    auto n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

// ---- the write-ahead log left by a crash -------------------------------
//
// SQLite replays a log only as far as its frames check out, and drops the
// rest without a word: a damaged header drops the whole log, a damaged frame
// every commit after it. The next write then overwrites what it dropped. So
// the log is checked here first, as SQLite checks it: a header with its
// magic, version, page size and checksum; frames with the header's salts,
// each checksum following from the one before.

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The log's running checksum over n bytes (a multiple of 8), in the byte
// order its magic names.
void logChecksum(bool bigEndianWords, const unsigned char* p, std::size_t n, std::uint32_t& s1, std::uint32_t& s2) {
    for (std::size_t i = 0; i < n; i += 8) {
        std::uint32_t x0, x1;
        if (bigEndianWords) {
            x0 = bigEndian32(p + i);
            x1 = bigEndian32(p + i + 4);
        } else {
            std::memcpy(&x0, p + i, 4);
            std::memcpy(&x1, p + i + 4, 4);
            if constexpr (std::endian::native == std::endian::big) {
                x0 = __builtin_bswap32(x0);
                x1 = __builtin_bswap32(x1);
            }
        }
        s1 += x0 + s2;
        s2 += x1 + s1;
    }
}

struct LogCheck {
    bool damaged = false;
    long frames = 0;                // whole frames in the file
    long unusable = 0;              // frames of this log that SQLite would drop
    std::uintmax_t usableSize = 0;  // the header and every frame up to the last usable commit
};

// Damage is a commit SQLite would drop: a frame with the header's salts and
// a commit mark after the first frame that fails. A last transaction cut
// short by a crash or a failed write, and the frames of an earlier round of
// the log (other salts), are what any crash leaves.
LogCheck checkLog(const std::string& wal, const std::string& db) {
    LogCheck out;
    constexpr std::size_t kHeader = 32, kFrameHeader = 24;
    const std::uintmax_t size = sizeOf(wal);
    std::ifstream in(wal, std::ios::binary);
    unsigned char h[kHeader];
    // Empty, or a header with no frame after it.
    if (size <= kHeader || !in.read(reinterpret_cast<char*>(h), kHeader)) return out;
    const std::uint32_t magic = bigEndian32(h);
    std::uint32_t pageSize = bigEndian32(h + 8);
    if (pageSize == 1) pageSize = 65536;
    const bool bigWords = magic == 0x377f0683;
    bool headerOk = (magic == 0x377f0682 || bigWords) && bigEndian32(h + 4) == 3007000 && pageSize >= 512 &&
                    pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    std::uint32_t s1 = 0, s2 = 0;
    if (headerOk) {
        logChecksum(bigWords, h, 24, s1, s2);
        headerOk = s1 == bigEndian32(h + 24) && s2 == bigEndian32(h + 28);
    }
    if (!headerOk) {
        // Nothing in it can be used. Its frames are counted in the file's own page size.
        unsigned char dbHeader[18] = {};
        std::ifstream file(db, std::ios::binary);
        file.read(reinterpret_cast<char*>(dbHeader), sizeof dbHeader);
        std::uint32_t dbPage = std::uint32_t(dbHeader[16]) << 8 | dbHeader[17];
        if (dbPage == 1) dbPage = 65536;
        if (dbPage < 512 || dbPage > 65536) dbPage = 1024;
        out.damaged = true;
        out.frames = static_cast<long>((size - kHeader) / (kFrameHeader + dbPage));
        out.unusable = out.frames;
        return out;
    }
    // A frame at a time: a log can be large, and only its frames' order matters.
    const std::size_t frameSize = kFrameHeader + pageSize;
    const std::uint32_t salt1 = bigEndian32(h + 16), salt2 = bigEndian32(h + 20);
    std::vector<unsigned char> frame(frameSize);
    long valid = 0, committed = 0, dropped = 0;
    bool broken = false;
    for (long i = 0; in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frameSize)); ++i) {
        const unsigned char* f = frame.data();
        ++out.frames;
        const bool sameRound = bigEndian32(f + 8) == salt1 && bigEndian32(f + 12) == salt2;
        if (!broken && sameRound) {
            std::uint32_t c1 = s1, c2 = s2;
            logChecksum(bigWords, f, 8, c1, c2);
            logChecksum(bigWords, f + kFrameHeader, pageSize, c1, c2);
            if (c1 == bigEndian32(f + 16) && c2 == bigEndian32(f + 20)) {
                s1 = c1;
                s2 = c2;
                valid = i + 1;
                if (bigEndian32(f + 4) != 0) committed = valid;
                continue;
            }
        }
        broken = true;  // SQLite reads no further
        if (!sameRound) continue;
        ++dropped;
        // The first frame that fails may be the last write of a commit that
        // failed itself, never acknowledged; a commit after it was.
        if (i > valid && bigEndian32(f + 4) != 0) out.damaged = true;
    }
    out.unusable = valid - committed + dropped;
    out.usableSize = committed > 0 ? kHeader + static_cast<std::uintmax_t>(committed) * frameSize : 0;
    return out;
}

std::string framesText(long n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

// Whether path is a database with nothing in it at all, not even the table
// of values: what a launch killed while making a new store leaves.
bool leftUnfinished(const std::string& path) {
    // Its first page at most (the table's would be the second): a save with
    // values is never opened for this.
    unsigned char header[18] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(header), sizeof header);
    std::uint32_t pageSize = std::uint32_t(header[16]) << 8 | header[17];
    if (pageSize == 1) pageSize = 65536;
    if (!file || pageSize < 512 || sizeOf(path) > pageSize) return false;
    sqlite3* db = nullptr;
    std::string text;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    bool unfinished = false;
    if (rc == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        unfinished = queryText(db, "SELECT count(*) FROM sqlite_schema", text, rc) && text == "0";
    }
    sqlite3_close_v2(db);
    return unfinished;
}

std::filesystem::file_time_type modified(const std::string& path) {
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    return ec ? std::filesystem::file_time_type::min() : t;
}

// What a backup holds.
struct BackupRows {
    enum class State { Absent, Rows, Damaged, Unreadable } state = State::Absent;
    int rows = 0;
    std::string why;
};

BackupRows countBackup(const std::string& backup) {
    BackupRows out;
    std::error_code ec;
    auto status = fs::status(backup, ec);
    if (!fs::exists(status)) return out;
    if (!fs::is_regular_file(status) || sizeOf(backup) == 0) {
        out.state = BackupRows::State::Damaged;
        out.why = "not a database";
        return out;
    }
    sqlite3* db = nullptr;
    int rc = openReadOnly(backup, true, db);
    std::string text;
    if (rc == SQLITE_OK && queryText(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", text, rc) &&
        text == "1" && queryText(db, "SELECT count(*) FROM prefs", text, rc)) {
        out.state = BackupRows::State::Rows;
        out.rows = std::atoi(text.c_str());
    } else {
        out.why = rc == SQLITE_OK ? "no table of values" : describe(db, rc, backup);
        out.state = rc == SQLITE_OK || isDamage(rc) ? BackupRows::State::Damaged : BackupRows::State::Unreadable;
    }
    sqlite3_close_v2(db);
    return out;
}

// The settings every connection that writes the store uses; false with rc
// set, and refused set when the file itself forbids writing.
bool configureForWrites(sqlite3* db, const std::string& path, int& rc, std::string& problem, bool& refused) {
    refused = false;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 1000);
    // Closing would otherwise checkpoint the log into the file, even into one
    // that just failed its checks. The writer checkpoints before it closes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::string text;
    // Small pages: a commit writes whole pages, and most commits change one
    // small value (the page size only applies to a new file).
    if ((rc = sqlite3_exec(db, "PRAGMA page_size=1024", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        problem = describe(db, rc, path);
        return false;
    }
    const bool walOn = queryText(db, "PRAGMA journal_mode=WAL", text, rc);
    if (sqlite3_db_readonly(db, "main") == 1) {
        if (::access(path.c_str(), W_OK) != 0) {
            // SQLite opens a file it may not write read-only, without a word.
            problem = std::string("cannot be written: ") + std::strerror(errno);
            rc = SQLITE_READONLY;
            return false;
        }
        if (!walOn) {
            // A file that may be written yet opened read-only asks for a later
            // format, and turning its log on was its first write. Already in
            // write-ahead mode, it gets as far as the write probe instead.
            problem = "cannot be written: " + describe(db, rc, path);
            refused = true;
            return false;
        }
    }
    if (!walOn) {
        problem = describe(db, rc, path);
        return false;
    }
    if (text != "wal") {
        rc = SQLITE_CANTOPEN;
        problem = "cannot use a write-ahead log (journal mode " + text + ")";
        return false;
    }
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        problem = describe(db, rc, path);
        return false;
    }
    return true;
}

}  // namespace

bool SqlitePrefs::readRows(sqlite3* db, int& rc) {
    sqlite3_stmt* st = nullptr;
    if ((rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr)) != SQLITE_OK) return false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string_view key(name ? name : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        const int type = sqlite3_column_type(st, 1);
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT && type != SQLITE_TEXT)
            continue;  // not a kind the store writes
        const std::uint32_t id = loaded(key);
        if (id == kMissing) continue;  // the first row of a key wins
        Slot* slot = &slots_[id];
        if (type == SQLITE_INTEGER) {
            // Only this store writes the file, so values fit; clamp whatever else got in.
            sqlite3_int64 v = sqlite3_column_int64(st, 1);
            v = std::clamp<sqlite3_int64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            slot->kind = Kind::Int;
            slot->bits = static_cast<std::uint32_t>(static_cast<int>(v));
        } else if (type == SQLITE_FLOAT) {
            slot->kind = Kind::Float;
            slot->bits = std::bit_cast<std::uint32_t>(static_cast<float>(sqlite3_column_double(st, 1)));
        } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            slot->kind = Kind::Text;
            holdText(id, std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1))));
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        clearValues();
        return false;
    }
    rc = SQLITE_OK;
    return true;
}

SqlitePrefs::LoadResult SqlitePrefs::load(const std::string& path, std::string& problem) {
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        problem = "not a regular file";
        return LoadResult::Damaged;
    }
    // A file with content must already hold the table; only a new one gets it.
    const bool hadContent = fs::exists(status) && sizeOf(path) > 0;
    clearValues();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool read = false;
    auto fail = [&](std::string why, bool damaged = false) {
        problem = std::move(why);
        sqlite3_close_v2(db);
        if (!read) clearValues();
        if (isBusy(rc)) return LoadResult::Busy;
        if (damaged || isDamage(rc)) return LoadResult::Damaged;
        return read ? LoadResult::TroubleAfterReading : LoadResult::Trouble;
    };
    if (rc != SQLITE_OK) return fail(describe(db, rc, path));
    bool refused = false;
    if (!configureForWrites(db, path, rc, problem, refused)) return fail(problem, refused);
    std::string text;
    if (!queryText(db, "PRAGMA quick_check", text, rc)) return fail(describe(db, rc, path));
    if (text != "ok") {
        rc = checkFailure(text);
        return fail("quick check: " + text, rc == SQLITE_CORRUPT);
    }
    if (!queryText(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", text, rc))
        return fail(describe(db, rc, path));
    if (text != "1") {
        if (hadContent) return fail("no table of values", true);
        if ((rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fail(describe(db, rc, path));
    }
    if (!readRows(db, rc)) return fail(describe(db, rc, path));
    read = true;
    // A file can pass every check and still refuse all writes (its header asks
    // for a later format, say): every commit would then fail for the whole
    // session. A write undone at once finds it out while the file can still
    // be set aside. A disk that is full or failing refuses it too: that is
    // trouble, not damage.
    if ((rc = sqlite3_exec(db,
                           "BEGIN IMMEDIATE; INSERT INTO prefs(key, value) VALUES ('', 0) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value; ROLLBACK",
                           nullptr, nullptr, nullptr)) != SQLITE_OK) {
        std::string why = std::string("cannot be written: ") + describe(db, rc, path);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(why, (rc & 0xff) == SQLITE_READONLY);
    }
    db_ = db;
    path_ = path;
    launchRows_ = valueCount();
    return LoadResult::Ok;
}

bool SqlitePrefs::readOnly(const std::string& path) {
    clearValues();
    // Without its log a file may miss recent commits: immutable only when the log is empty.
    const bool immutable = sizeOf(path + "-wal") == 0;
    sqlite3* db = nullptr;
    int rc = openReadOnly(path, immutable, db);
    bool ok = rc == SQLITE_OK && readRows(db, rc);
    sqlite3_close_v2(db);
    return ok;
}

sqlite3* SqlitePrefs::reopen(std::string& why) const {
    // Writer thread, at each commit while the trouble lasts (an open costs
    // about as much as a commit); the cache belongs to the main thread.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string problem;
    bool refused = false;
    if (rc != SQLITE_OK || !configureForWrites(db, path_, rc, problem, refused) ||
        sqlite3_db_readonly(db, "main") == 1 ||
        (rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        why = !problem.empty() ? problem : describe(db, rc, path_);
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

void SqlitePrefs::keepTrying(const std::string& path) {
    // The first commit after the file opens again writes every value the
    // session knows, so even a file that had to be made anew ends up whole.
    path_ = path;
    retrying_ = true;  // startWriter marks every value unsaved
    failing_ = true;
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::string& dataDir, DebugLog& log) {
    return open(dataDir, log, Options{});
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::string& dataDir, DebugLog& log, Options options) {
    std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(log, std::move(options)));
    const std::string inMemory = "; progress will not be saved this session";
    const std::string retrying =
        "; every file is left as it is, and progress is kept in memory and saved once it can be";
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir)) {
        log.error("save store: cannot use the data directory " + dataDir + " (" +
                  (ec ? ec.message() : std::string("not a directory")) + ")" + inMemory);
        return store;
    }
    const std::string path = (fs::path(dataDir) / kFileName).string();
    const std::string backup = path + ".backup";

    // The backup's copy replaces path (already moved aside or empty); the
    // store then runs on it, or on what the backup holds while the copy
    // cannot be made. `why` says what went wrong on the way.
    enum class Restore { Done, NoGood, OutOfReach };
    auto restore = [&](std::string& why) {
        const std::string copy = path + ".restoring";
        std::error_code copyError;
        fs::copy_file(backup, copy, fs::copy_options::overwrite_existing, copyError);
        if (!copyError) {
            removeWithLogs(path);
            fs::rename(copy, path, copyError);
        }
        if (copyError) {
            removeWithLogs(copy);
            why = "cannot copy it (" + copyError.message() + ")";
            if (!store->readOnly(backup)) return Restore::OutOfReach;
            store->keepTrying(path);
            return Restore::Done;
        }
        switch (store->load(path, why)) {
            case LoadResult::Ok:
                return Restore::Done;
            case LoadResult::TroubleAfterReading:
                store->keepTrying(path);
                return Restore::Done;
            case LoadResult::Damaged:
                removeWithLogs(path);  // our own copy of a backup that is no good either
                return Restore::NoGood;
            default:
                // Our copy, left for the next launch, holds no more than the backup.
                if (!store->readOnly(path)) return Restore::OutOfReach;
                store->keepTrying(path);
                return Restore::Done;
        }
    };

    const bool existed = fs::exists(fs::symlink_status(path, ec));
    bool hasContent = existed && (!fs::is_regular_file(path, ec) || sizeOf(path) > 0);
    // Nothing but the beginnings of a new store: nothing is lost, it is made again.
    // A log that is damaged is looked at first: opening the file would drop it.
    const LogCheck wal = hasContent ? checkLog(path + "-wal", path) : LogCheck{};
    const bool unfinished = hasContent && !wal.damaged && fs::is_regular_file(path, ec) && leftUnfinished(path);
    if (unfinished) {
        removeWithLogs(path);
        hasContent = false;
    }
    const std::string wasNot = unfinished ? " was left unfinished (a launch stopped while making it)"
                               : existed  ? " was empty"
                                          : " was missing";
    if (!hasContent) {
        // Missing or empty (what some file systems leave after a crash): the backup, when it holds anything, is
        // the player's progress.
        const BackupRows rows = countBackup(backup);
        if (rows.state == BackupRows::State::Unreadable) {
            log.error("save store: " + path + (existed ? " is empty" : " is missing") + " and the backup " + backup +
                      " cannot be read (" + rows.why + ")" + inMemory);
            return store;
        }
        if (rows.state == BackupRows::State::Rows && rows.rows > 0) {
            std::string why;
            if (restore(why) != Restore::Done) {
                log.error("save store: " + path + (existed ? " is empty" : " is missing") + " and the backup " +
                          backup + " cannot be restored (" + why + ")" + inMemory);
                return store;
            }
            log.error("save store: " + path + wasNot + "; restored the last good backup " + backup +
                      (store->retrying_ ? " (" + why + ")" + retrying : ""));
            store->startWriter();
            return store;
        }
        std::string problem;
        LoadResult r = store->load(path, problem);
        if (r == LoadResult::Ok) {
            if (unfinished)
                log.info("save store: " + path + wasNot + "; it held no values, and a new store took its place");
            store->startWriter();
            return store;
        }
        if (!existed) removeWithLogs(path);  // whatever the failed attempt left
        log.error("save store: cannot create " + path + " (" + problem + ")" + inMemory);
        return store;
    }

    // A damaged log is kept aside with a copy of the file it belongs to,
    // before SQLite drops it; the file plays on with what of it can be used,
    // unless the backup is newer.
    if (wal.damaged && fs::is_regular_file(path, ec)) {
        std::string aside = path + ".corrupt-" + utcStamp();
        for (int n = 2; fs::exists(fs::symlink_status(aside)); ++n)
            aside = path + ".corrupt-" + utcStamp() + "-" + std::to_string(n);
        std::error_code copyError;
        fs::copy_file(path, aside, copyError);
        if (!copyError) fs::copy_file(path + "-wal", aside + "-wal", copyError);
        if (copyError) {
            removeWithLogs(aside);
            log.error("save store: the write-ahead log " + path + "-wal is damaged (" + framesText(wal.unusable) +
                      " of " + std::to_string(wal.frames) + " could not be used) and cannot be kept aside (" +
                      copyError.message() + "); every file is left as it is" + inMemory);
            return store;
        }
        // The usable commits stay where SQLite finds them; the index is rebuilt from them.
        std::error_code ignored;
        if (wal.usableSize > 0)
            fs::resize_file(path + "-wal", wal.usableSize, ignored);
        else
            fs::remove(path + "-wal", ignored);
        fs::remove(path + "-shm", ignored);
        const BackupRows rows = countBackup(backup);
        // Without its log the file may hold nothing yet (a new player's first session).
        const bool empty = wal.usableSize == 0 && leftUnfinished(path);
        const bool hasBackup = rows.state == BackupRows::State::Rows && rows.rows > 0;
        // The file's last checkpoint against the copy taken at the last clean launch.
        const bool backupNewer = wal.usableSize == 0 && hasBackup && (empty || modified(backup) > modified(path));
        std::string why;
        const std::string lost = "save store: the write-ahead log " + path + "-wal was damaged (" +
                                 framesText(wal.unusable) + " of " + std::to_string(wal.frames) +
                                 " could not be used); kept it as " + aside + "-wal beside a copy of the file, " +
                                 aside;
        if (backupNewer && restore(why) == Restore::Done) {
            log.error(lost + "; restored the last good backup " + backup + ", which is newer" +
                      (store->retrying_ ? " (" + why + ")" + retrying : ""));
            store->startWriter();
            return store;
        }
        if (empty) {
            // Made again below, as a new store is.
            removeWithLogs(path);
            log.error(lost + "; the file held nothing before it, so an empty store takes its place" +
                      (backupNewer ? ", as the backup " + backup + " cannot be restored (" + why + ")" : ""));
        } else {
            log.error(lost + "; plays on " + path + " as of its last usable commit" +
                      (backupNewer ? ", as the backup " + backup + " cannot be restored (" + why + ")"
                       : hasBackup ? ", no older than the backup " + backup
                                   : ""));
        }
        if (backupNewer) store->clearValues();
    }

    std::string problem;
    switch (store->load(path, problem)) {
        case LoadResult::Ok:
            store->backupAtLaunch_ = true;
            store->startWriter();
            return store;
        case LoadResult::Busy:
            log.error("save store: " + path + " is held by another process (" + problem + ")" + inMemory);
            return store;
        case LoadResult::TroubleAfterReading:
            store->keepTrying(path);
            log.error("save store: cannot write " + path + " (" + problem + ")" + retrying);
            store->startWriter();
            return store;
        case LoadResult::Trouble:
            if (store->readOnly(path)) {
                store->keepTrying(path);
                log.error("save store: cannot open " + path + " for writing (" + problem + ")" + retrying);
                store->startWriter();
                return store;
            }
            if (const BackupRows rows = countBackup(backup);
                rows.state == BackupRows::State::Rows && rows.rows > 0 && store->readOnly(backup)) {
                // The file may hold more than the backup: writing either would lose that.
                log.error("save store: cannot read " + path + " (" + problem + "); plays on the last good backup " +
                          backup + ", and neither file is written" + inMemory);
                return store;
            }
            log.error("save store: cannot read " + path + " (" + problem + "); every file is left as it is" + inMemory);
            return store;
        case LoadResult::Damaged:
            break;
    }
    const std::string aside = moveAside(path, ec);
    if (aside.empty()) {
        log.error("save store: " + path + " cannot be read (" + problem + ") nor moved aside (" + ec.message() +
                  "); it is left as it is" + inMemory);
        return store;
    }
    const BackupRows rows = countBackup(backup);
    std::string backupProblem = rows.why;
    const Restore restored = rows.state == BackupRows::State::Rows ? restore(backupProblem) : Restore::NoGood;
    if (restored == Restore::Done) {
        log.error("save store: " + path + " could not be read (" + problem + "); kept it as " + aside +
                  " and restored the last good backup " + backup +
                  (store->retrying_ ? " (" + backupProblem + ")" + retrying : ""));
        store->startWriter();
        return store;
    }
    if (rows.state == BackupRows::State::Unreadable || restored == Restore::OutOfReach) {
        // Not damaged, only out of reach for now: an empty store here would hide it at the next launch.
        log.error("save store: " + path + " could not be read (" + problem + "); kept it as " + aside +
                  "; the backup " + backup + " cannot be restored now (" + backupProblem + ")" + inMemory);
        return store;
    }
    std::string fresh;
    if (store->load(path, fresh) != LoadResult::Ok) {
        removeWithLogs(path);
        log.error("save store: " + path + " could not be read (" + problem + "); kept it as " + aside +
                  "; no usable backup at " + backup + " and a new file cannot be made (" + fresh + ")" + inMemory);
        return store;
    }
    log.error("save store: " + path + " could not be read (" + problem + "); kept it as " + aside +
              "; no usable backup at " + backup + ", started an empty store");
    store->startWriter();
    return store;
}

void SqlitePrefs::takeBackup() {
    // Written beside and renamed over, so a crash here leaves the previous copy whole.
    const std::string backup = path_ + ".backup";
    const std::string fresh = backup + ".new";
    // A backup is only ever replaced by no less than it holds: a store that
    // lost rows must not take the copy that still has them with it.
    const BackupRows rows = countBackup(backup);
    if (rows.state == BackupRows::State::Unreadable) {
        writerLine(true, "save store: cannot read the backup " + backup + " (" + rows.why + "); it is kept as it is");
        return;
    }
    if (rows.state == BackupRows::State::Rows && rows.rows > launchRows_) {
        writerLine(false, "save store: kept the backup " + backup + " (" + std::to_string(rows.rows) +
                              " values) rather than replace it with " + path_ + " (" + std::to_string(launchRows_) +
                              ")");
        return;
    }
    std::error_code ec;
    removeWithLogs(fresh);
    sqlite3* dst = nullptr;
    int rc = sqlite3_open_v2(fresh.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(dst, 1);
        if (sqlite3_backup* b = sqlite3_backup_init(dst, "main", db_, "main")) {
            int step = sqlite3_backup_step(b, -1);
            rc = sqlite3_backup_finish(b);
            if (rc == SQLITE_OK && step != SQLITE_DONE) rc = step;
        } else {
            rc = sqlite3_errcode(dst);
        }
    }
    std::string why = describe(dst, rc, fresh);
    if (rc == SQLITE_OK && sqlite3_close(dst) != SQLITE_OK)
        rc = SQLITE_IOERR;
    else if (rc != SQLITE_OK)
        sqlite3_close_v2(dst);
    if (rc == SQLITE_OK) fs::rename(fresh, backup, ec);
    if (rc != SQLITE_OK || ec) {
        writerLine(true, "save store: cannot keep a backup of " + path_ + " at " + backup + " (" +
                             (rc != SQLITE_OK ? why : ec.message()) + ")");
        removeWithLogs(fresh);
    }
}

}  // namespace services_impl
