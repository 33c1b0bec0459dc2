// Opening the save file, and what happens when it cannot be used.
//
// A file that fails to open, fails SQLite's quick check, lacks a readable
// table or refuses a write is never written to: it is renamed aside together with its
// write-ahead log (a log left beside another file would be replayed into it),
// and the copy kept at the last good launch takes its place. Only another
// process holding the file is not damage: that session runs in memory.
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "services/sqlite_prefs.h"

namespace services_impl {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT, WITHOUT ROWID";

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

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
    }
    sqlite3_finalize(st);
    return ok;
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

}  // namespace

bool SqlitePrefs::load(const std::string& path, std::string& problem, bool& busy) {
    busy = false;
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        problem = "not a regular file";
        return false;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](std::string why) {
        problem = std::move(why);
        busy = isBusy(rc);
        sqlite3_close_v2(db);
        cache_.clear();
        return false;
    };
    if (rc != SQLITE_OK) return fail(sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 1000);
    // Closing would otherwise checkpoint the log into the file, even into one
    // that just failed its checks. The writer checkpoints before it closes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string text;
    // Small pages: a commit writes whole pages, and most commits change one
    // small value (the page size only applies to a new file).
    if ((rc = sqlite3_exec(db, "PRAGMA page_size=1024", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(sqlite3_errmsg(db));
    if (!queryText(db, "PRAGMA journal_mode=WAL", text, rc)) return fail(sqlite3_errmsg(db));
    if (text != "wal") return fail("cannot use a write-ahead log (journal mode " + text + ")");
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr)) !=
        SQLITE_OK)
        return fail(sqlite3_errmsg(db));
    if (!queryText(db, "PRAGMA quick_check", text, rc)) return fail(sqlite3_errmsg(db));
    if (text != "ok") return fail("quick check: " + text);
    if ((rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(sqlite3_errmsg(db));

    sqlite3_stmt* st = nullptr;
    if ((rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr)) != SQLITE_OK)
        return fail(sqlite3_errmsg(db));
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        switch (sqlite3_column_type(st, 1)) {
            case SQLITE_INTEGER: {
                // Only this store writes the file, so values fit; clamp whatever else got in.
                sqlite3_int64 v = sqlite3_column_int64(st, 1);
                v = std::clamp<sqlite3_int64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
                cache_.emplace(std::move(key), static_cast<int>(v));
                break;
            }
            case SQLITE_FLOAT:
                cache_.emplace(std::move(key), static_cast<float>(sqlite3_column_double(st, 1)));
                break;
            case SQLITE_TEXT:
                cache_.emplace(std::move(key), std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                                           static_cast<std::size_t>(sqlite3_column_bytes(st, 1))));
                break;
            default:
                break;  // no value of a kind the store writes
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
    // A file can pass every check and still refuse all writes (its header asks
    // for a later format, say): every commit would then fail for the whole
    // session. A write undone at once finds it out while the file can still
    // be set aside.
    if ((rc = sqlite3_exec(db,
                           "BEGIN IMMEDIATE; INSERT INTO prefs(key, value) VALUES ('', 0) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value; ROLLBACK",
                           nullptr, nullptr, nullptr)) != SQLITE_OK) {
        std::string why = std::string("cannot be written: ") + sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(why);
    }
    db_ = db;
    path_ = path;
    return true;
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::string& dataDir, DebugLog& log) {
    return open(dataDir, log, Options{});
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::string& dataDir, DebugLog& log, Options options) {
    std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(log, std::move(options)));
    const std::string inMemory = "; progress will not be saved this session";
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir)) {
        log.error("save store: cannot use the data directory " + dataDir + " (" +
                  (ec ? ec.message() : std::string("not a directory")) + ")" + inMemory);
        return store;
    }
    const std::string path = (fs::path(dataDir) / kFileName).string();
    const std::string backup = path + ".backup";

    std::string problem;
    bool busy = false;
    const bool existed = fs::exists(fs::symlink_status(path, ec));
    if (store->load(path, problem, busy)) {
        store->startWriter();
        return store;
    }
    if (!existed) {
        std::error_code ignored;
        fs::remove(path, ignored);  // whatever the failed attempt left
        log.error("save store: cannot create " + path + " (" + problem + ")" + inMemory);
        return store;
    }
    if (busy) {
        log.error("save store: " + path + " is held by another process (" + problem + ")" + inMemory);
        return store;
    }
    const std::string aside = moveAside(path, ec);
    if (aside.empty()) {
        log.error("save store: " + path + " cannot be read (" + problem + ") nor moved aside (" + ec.message() +
                  "); it is left as it is" + inMemory);
        return store;
    }

    bool restored = false;
    if (fs::is_regular_file(backup, ec)) {
        const std::string copy = path + ".restoring";
        fs::copy_file(backup, copy, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(copy, path, ec);
        std::string backupProblem;
        restored = !ec && store->load(path, backupProblem, busy);
        if (!restored) {
            fs::remove(copy, ec);
            fs::remove(path, ec);  // our own copy of a backup that is no good either
        }
    }
    if (restored) {
        log.error("save store: " + path + " could not be read (" + problem + "); kept it as " + aside +
                  " and restored the last good backup " + backup);
    } else {
        std::string fresh;
        if (!store->load(path, fresh, busy)) {
            log.error("save store: " + path + " could not be read (" + problem + "); kept it as " + aside +
                      "; no usable backup at " + backup + " and a new file cannot be made (" + fresh + ")" + inMemory);
            return store;
        }
        log.error("save store: " + path + " could not be read (" + problem + "); kept it as " + aside +
                  "; no usable backup at " + backup + ", started an empty store");
    }
    store->startWriter();
    return store;
}

void SqlitePrefs::takeBackup() {
    // Written beside and renamed over, so a crash here leaves the previous copy whole.
    const std::string backup = path_ + ".backup";
    const std::string fresh = backup + ".new";
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(fresh + suffix, ec);
    sqlite3* dst = nullptr;
    int rc = sqlite3_open_v2(fresh.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_backup* b = sqlite3_backup_init(dst, "main", db_, "main")) {
            sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
        }
        rc = sqlite3_errcode(dst);
    }
    std::string why = dst ? sqlite3_errmsg(dst) : sqlite3_errstr(rc);
    sqlite3_close_v2(dst);
    if (rc == SQLITE_OK) fs::rename(fresh, backup, ec);
    if (rc != SQLITE_OK || ec) {
        writerLine(true, "save store: cannot keep a backup of " + path_ + " at " + backup + " (" +
                             (rc != SQLITE_OK ? why : ec.message()) + ")");
        fs::remove(fresh, ec);
    }
}

}  // namespace services_impl
