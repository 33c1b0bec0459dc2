// The save store against a disk that fails: every open, read, write, sync,
// truncate and shared-memory map of a whole session failed in turn through a
// faulty VFS, and files that are missing, empty or without their table.
// Damage is set aside; trouble moves no file, and nothing committed is lost.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

#include "core/Keys.h"
#include "services/log.h"
#include "services/sqlite_prefs.h"
#include "tests/services/faulty_vfs.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using services_impl::SqlitePrefs;
using testing_vfs::FaultyVfs;
using State = std::map<std::string, SqlitePrefs::Value>;
using namespace std::string_literals;

using test_files::readFile;
using test_files::writeFile;

// Every value of a store file, read with the real VFS and nothing written
// beside it; empty when it cannot be read as a store.
std::optional<State> readStore(const std::string& path) {
    if (!fs::exists(path)) return std::nullopt;
    sqlite3* db = nullptr;
    std::optional<State> out;
    const std::string uri = "file:" + fs::absolute(path).string() + "?immutable=1";
    // Always the real VFS, even while a faulty one is the default.
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, "unix") == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
            State s;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                switch (sqlite3_column_type(st, 1)) {
                    case SQLITE_INTEGER:
                        s[key] = sqlite3_column_int(st, 1);
                        break;
                    case SQLITE_FLOAT:
                        s[key] = static_cast<float>(sqlite3_column_double(st, 1));
                        break;
                    default:
                        s[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                }
            }
            if (rc == SQLITE_DONE) out = std::move(s);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

State stateOf(const SqlitePrefs& s) {
    State out;
    for (auto& [k, v] : s.snapshot()) out[k] = v;
    return out;
}

class StoreDir {
public:
    StoreDir() {
        std::string tmpl = (fs::temp_directory_path() / "throttle-faults-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
    }
    ~StoreDir() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string file() const { return dir + "/progress.db"; }
    std::string backup() const { return file() + ".backup"; }
    // Files other than the store, its backup and their logs and indexes.
    std::vector<std::string> strangers() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            bool ours = false;
            for (const char* base : {"progress.db", "progress.db.backup"})
                for (const char* suffix : {"", "-wal", "-shm"}) ours = ours || name == std::string(base) + suffix;
            if (!ours) out.push_back(name);
        }
        return out;
    }
    std::string dir;
};

std::vector<std::string> errorsOf(const services_impl::Log& log) {
    std::vector<std::string> out;
    for (auto& l : log.lines())
        if (l.level == services_impl::Log::Level::Error) out.push_back(l.text);
    return out;
}

// ---- one session of play, the same on a model and on the store ----------

constexpr const char* kFrameKey = "faultTest.frame";

// Frame k of play: a customisation part, a daily claim or a vehicle, each
// read-modify-write of the wallet as the screens do it, with the fuel level
// that physics writes every step.
template <class Store>
void playFrame(Store& s, int k) {
    s.setInt(kFrameKey, k);
    s.setFloat(Keys::FuelRes, 1.0f - 0.01f * static_cast<float>(k));
    const int coins = s.getInt(Keys::coins, 0);
    switch (k % 3) {
        case 0:
            s.setInt(Keys::coins, coins - 100);
            s.setInt(Keys::colorPurchased(1, k), Flags::boughtItem);
            s.setInt(Keys::PlayerColor(1), k);
            break;
        case 1:
            s.setInt(Keys::coins, coins + 250 * (k % 7 + 1));
            s.setInt(Keys::Day(k % 7), Flags::collectedDay);
            s.setInt(Keys::lastClaimedDay, k % 7);
            s.setString(Keys::LastClaimed, "12/" + std::to_string(k % 28 + 1) + "/2026 09:30:00");
            break;
        default:
            s.setInt(Keys::coins, coins - 1500);
            s.setString(Keys::UnlockedPlayer(k), Flags::ownedVehicle);
            s.setInt(Keys::selectedPlayer, k);
    }
}

struct Model {
    State values;
    int getInt(std::string_view k, int d) const {
        auto it = values.find(std::string(k));
        return it == values.end() ? d : std::get<int>(it->second);
    }
    void setInt(std::string_view k, int v) { values[std::string(k)] = v; }
    void setFloat(std::string_view k, float v) { values[std::string(k)] = v; }
    void setString(std::string_view k, std::string_view v) { values[std::string(k)] = std::string(v); }
};

// The state after frame k (0: the new install with its starting coins).
State expectedAfter(int k) {
    Model m;
    m.setInt(Keys::coins, 20000);
    m.setInt(kFrameKey, 0);
    for (int i = 1; i <= k; ++i) playFrame(m, i);
    return m.values;
}

constexpr int kBackedUpFrame = 3;   // what the backup holds before the session
constexpr int kStartFrame = 6;      // what the file holds at its launch
constexpr int kPauseFrame = 14;     // the app goes to the background after it
constexpr int kLastFrame = 22;      // and quits after it
constexpr double kFrameTime = 0.1;  // every frame's writes are due for a commit

struct Clock {
    std::atomic<double> t{1000};
};

// Drives the store as the runtime does: one frame's writes, then the frame
// ends; waits for the writer's attempt at committing it, so that a session
// meets the same failure points each time.
void frame(SqlitePrefs& s, Clock& clock, int k) {
    const auto before = s.stats();
    playFrame(s, k);
    clock.t = clock.t + kFrameTime;
    s.endFrame();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        auto now = s.stats();
        if (now.commits + now.failedCommits > before.commits + before.failedCommits) break;
        if (s.path().empty() || std::chrono::steady_clock::now() > end) break;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

SqlitePrefs::Options optionsWith(Clock& clock) {
    SqlitePrefs::Options o;
    o.clock = [&clock] { return clock.t.load(); };
    return o;
}

// The files as the session finds them: the backup of an earlier launch, and
// the file with a few more frames, closed cleanly.
void prepare(const std::string& dir) {
    services_impl::Log log;
    Clock clock;
    {
        auto s = SqlitePrefs::open(dir, log, optionsWith(clock));
        s->setInt(Keys::coins, 20000);
        s->setInt(kFrameKey, 0);
        for (int k = 1; k <= kBackedUpFrame; ++k) frame(*s, clock, k);
    }
    auto s = SqlitePrefs::open(dir, log, optionsWith(clock));
    for (int k = kBackedUpFrame + 1; k <= kStartFrame; ++k) frame(*s, clock, k);
}

struct Figures {
    long pointsTried = 0;
    int unsavedAfterOne = 0, unopenable = 0, framesLost = 0, halfApplied = 0, backupsOverwritten = 0, setAside = 0;
};

TEST(SqlitePrefsFaultsTest, EveryFailurePointOfASessionLosesNothingCommitted) {
    StoreDir templ;
    prepare(templ.dir);
    const State atBackup = expectedAfter(kBackedUpFrame), atStart = expectedAfter(kStartFrame);
    ASSERT_EQ(readStore(templ.backup()), atBackup);
    ASSERT_EQ(readStore(templ.file()), atStart);

    struct Mode {
        const char* name;
        bool persist, full;
    };
    const Mode modes[] = {
        {"one I/O error", false, false},
        {"one full disk", false, true},
        {"I/O errors from then on", true, false},
        {"the disk full from then on", true, true},
    };
    Figures fig;
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        for (long nth = 1;; ++nth) {
            SCOPED_TRACE("failure point " + std::to_string(nth));
            StoreDir run;
            for (auto& e : fs::directory_iterator(templ.dir))
                fs::copy(e.path(), run.dir + "/" + e.path().filename().string());
            services_impl::Log log;
            Clock clock;
            bool fired = false;
            int acknowledged = kStartFrame;  // the last frame the store says is committed
            {
                FaultyVfs vfs;
                FaultyVfs::Fault fault;
                fault.nth = nth;
                fault.persist = mode.persist;
                fault.full = mode.full;
                vfs.arm(fault);
                {
                    auto s = SqlitePrefs::open(run.dir, log, optionsWith(clock));
                    for (int k = kStartFrame + 1; k <= kLastFrame; ++k) {
                        frame(*s, clock, k);
                        if (k == kPauseFrame) {
                            s->flush();
                            if (s->allSaved()) acknowledged = k;
                        }
                    }
                    s->flush();
                    if (s->allSaved()) acknowledged = kLastFrame;
                }
                fired = vfs.failed() > 0;
            }
            ++fig.pointsTried;
            // One failure passes: by the time the app quits everything is saved again.
            if (!mode.persist && acknowledged != kLastFrame) {
                ++fig.unsavedAfterOne;
                ADD_FAILURE() << "one failure kept the session from being saved: "
                              << ::testing::PrintToString(errorsOf(log));
            }

            // What the session left, before the next launch's writer takes its own backup.
            if (!run.strangers().empty()) {
                ++fig.setAside;
                ADD_FAILURE() << "files were set aside: " << ::testing::PrintToString(run.strangers()) << " after "
                              << ::testing::PrintToString(errorsOf(log));
            }
            // The next launch, on a disk that works (it takes a backup of its own).
            const auto backup = readStore(run.backup());
            services_impl::Log again;
            auto s = SqlitePrefs::open(run.dir, again);
            const bool opened = !s->path().empty() && errorsOf(again).empty();
            if (!opened) {
                ++fig.unopenable;
                ADD_FAILURE() << "the store did not open clean: " << ::testing::PrintToString(errorsOf(again));
            }
            const State got = stateOf(*s);
            const int k = s->getInt(kFrameKey, -1);
            if (k < acknowledged) {
                ++fig.framesLost;
                ADD_FAILURE() << "frame " << k << " after frame " << acknowledged << " was committed";
            }
            if (k < 0 || k > kLastFrame || got != expectedAfter(k)) {
                ++fig.halfApplied;
                ADD_FAILURE() << "the store holds no whole frame (frame key " << k << ")";
            }
            s.reset();
            if (backup != atBackup && backup != atStart) {
                ++fig.backupsOverwritten;
                ADD_FAILURE() << "the backup holds "
                              << (backup ? std::to_string(backup->size()) + " values" : "no store");
            }
            if (!fired) break;  // the session went by without meeting this failure point
        }
    }
    std::printf(
        "fault injection: %ld failure points tried; unopenable stores %d, committed frames lost %d, "
        "purchases half applied %d, good backups overwritten %d, files set aside %d; sessions unsaved after a single "
        "failure %d\n",
        fig.pointsTried, fig.unopenable, fig.framesLost, fig.halfApplied, fig.backupsOverwritten, fig.setAside,
        fig.unsavedAfterOne);
    EXPECT_GT(fig.pointsTried, 200);
}

// Two sessions closed cleanly: the backup holds coins 500 and a vehicle, the
// file coins 700 on top of them.
void twoSessions(const std::string& dir) {
    services_impl::Log log;
    {
        auto s = SqlitePrefs::open(dir, log);
        s->setInt(Keys::coins, 500);
        s->setString(Keys::UnlockedPlayer(3), Flags::ownedVehicle);
    }
    auto s = SqlitePrefs::open(dir, log);
    s->setInt(Keys::coins, 700);
}

const State kBackedUp = {{"coins", 500}, {"UnlockedPlayer3", "Purchased"s}};
const State kLatest = {{"coins", 700}, {"UnlockedPlayer3", "Purchased"s}};

// Trouble at launch moves no file: the session plays on what could be read,
// and once the trouble passes it is saved with everything else. A file that
// cannot be read at all may hold more than its backup: the session plays on
// the backup and writes neither.
TEST(SqlitePrefsFaultsTest, TroubleAtLaunchLeavesEveryFileAndNamesItsCause) {
    struct Case {
        const char* name;
        FaultyVfs::Fault fault;
        const char* cause;    // in the one error line
        bool playsOnTheFile;  // the session reads the file's values and saves them later; else the backup's
    };
    auto fault = [](unsigned ops, bool full, std::string suffix = "") {
        FaultyVfs::Fault f;
        f.persist = true;
        f.full = full;
        f.ops = ops;
        f.fileSuffix = std::move(suffix);
        return f;
    };
    using namespace testing_vfs;
    const Case cases[] = {
        {"a full disk", fault(kWrite | kTruncate | kShmMap | kSync, true), "full", true},
        {"the disk fails every write", fault(kWrite | kShmMap, false), "I/O error", true},
        {"the file cannot be read", fault(kRead, false, "progress.db"), "I/O error", false},
        {"no permission to open the file", fault(kOpen, false, "progress.db"), "unable to open", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreDir dir;
        twoSessions(dir.dir);
        const std::string fileBytes = readFile(dir.file()), backupBytes = readFile(dir.backup());
        services_impl::Log log;
        {
            FaultyVfs vfs;
            vfs.arm(c.fault);
            auto s = SqlitePrefs::open(dir.dir, log);
            auto errs = errorsOf(log);
            ASSERT_EQ(errs.size(), 1u) << ::testing::PrintToString(errs);
            EXPECT_NE(errs[0].find(c.cause), std::string::npos) << errs[0];
            EXPECT_NE(errs[0].find(c.playsOnTheFile ? "left as it is" : "plays on the last good backup"),
                      std::string::npos)
                << errs[0];
            if (!c.playsOnTheFile) {
                EXPECT_NE(errs[0].find("neither file is written"), std::string::npos) << errs[0];
            }
            EXPECT_EQ(stateOf(*s), c.playsOnTheFile ? kLatest : kBackedUp);
            s->setInt(Keys::coins, 900);
            s->flush();
            EXPECT_FALSE(s->allSaved());
            EXPECT_TRUE(dir.strangers().empty()) << ::testing::PrintToString(dir.strangers());
            EXPECT_EQ(readStore(dir.file()), kLatest);
            EXPECT_TRUE(readFile(dir.backup()) == backupBytes) << "the backup must stay as it was";

            vfs.disarm();  // space again
            s->flush();
            EXPECT_EQ(s->allSaved(), c.playsOnTheFile);
        }
        services_impl::Log again;
        auto s = SqlitePrefs::open(dir.dir, again);
        EXPECT_TRUE(errorsOf(again).empty()) << ::testing::PrintToString(errorsOf(again));
        if (c.playsOnTheFile) {
            EXPECT_EQ(s->getInt(Keys::coins), 900);
            EXPECT_EQ(s->getString(Keys::UnlockedPlayer(3)), "Purchased");
        } else {
            EXPECT_TRUE(readFile(dir.file()) == fileBytes || stateOf(*s) == kLatest);
            EXPECT_EQ(s->getInt(Keys::coins), 700) << "what could not be read is not written over";
        }
    }
}

// What the file lacks the backup supplies, and a backup is never replaced by
// a store that holds less than it.
TEST(SqlitePrefsFaultsTest, AMissingEmptyOrTablelessFileIsRestoredAndTheBackupNeverShrinks) {
    struct Case {
        const char* name;
        std::function<void(const StoreDir&)> apply;
        State want;        // what the session starts with
        const char* line;  // in the one error line; empty: none
        bool keptAside;    // the file was damage
    };
    const Case cases[] = {
        {"the file is missing", [](const StoreDir& d) { fs::remove(d.file()); }, kBackedUp, "was missing", false},
        {"the file is empty (as a crash can leave it)",
         [](const StoreDir& d) {
             fs::resize_file(d.file(), 0);
             fs::remove(d.file() + "-wal");
         },
         kBackedUp, "was empty", false},
        {"the file is a database without its table",
         [](const StoreDir& d) {
             fs::remove(d.file());
             sqlite3* db = nullptr;
             sqlite3_open(d.file().c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE other(x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         kBackedUp, "no table", true},
        {"the file holds fewer values than the backup",
         [](const StoreDir& d) {
             fs::remove(d.file());
             services_impl::Log log;
             auto s = SqlitePrefs::open(d.dir, log);  // restores; then a file with one value replaces it
             s.reset();
             for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(d.file() + suffix);
             sqlite3* db = nullptr;
             sqlite3_open(d.file().c_str(), &db);
             sqlite3_exec(db,
                          "PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value ANY) "
                          "STRICT, WITHOUT ROWID; INSERT INTO prefs VALUES('coins', 5)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         State{{"coins", 5}}, "", false},
        {"the backup cannot be copied into place",
         [](const StoreDir& d) {
             writeFile(d.file(), "not a database at all, nothing like one");
             fs::create_directory(d.file() + ".restoring");
             writeFile(d.file() + ".restoring/x", "x");
         },
         kBackedUp, "cannot copy", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreDir dir;
        twoSessions(dir.dir);
        c.apply(dir);
        const std::string backupBytes = readFile(dir.backup());
        services_impl::Log log;
        {
            auto s = SqlitePrefs::open(dir.dir, log);
            EXPECT_EQ(stateOf(*s), c.want);
            auto errs = errorsOf(log);
            if (*c.line) {
                ASSERT_EQ(errs.size(), 1u) << ::testing::PrintToString(errs);
                EXPECT_NE(errs[0].find(c.line), std::string::npos) << errs[0];
                EXPECT_NE(errs[0].find(dir.backup()), std::string::npos) << errs[0];
            } else {
                EXPECT_TRUE(errs.empty()) << ::testing::PrintToString(errs);
            }
            s->setInt("later", 1);
            s->flush();
            EXPECT_TRUE(s->allSaved());
        }
        EXPECT_TRUE(readFile(dir.backup()) == backupBytes) << "the backup must stay as it was";
        bool aside = false;
        for (auto& name : dir.strangers()) aside = aside || name.rfind("progress.db.corrupt-", 0) == 0;
        EXPECT_EQ(aside, c.keptAside);
        State saved = c.want;
        saved["later"] = 1;
        EXPECT_EQ(readStore(dir.file()), saved);
    }
}

// A store that cannot be made leaves nothing behind for the next launch to
// mistake for an empty store.
TEST(SqlitePrefsFaultsTest, AFailedCreateLeavesNoEmptyFile) {
    StoreDir dir;
    services_impl::Log log;
    {
        FaultyVfs vfs;
        FaultyVfs::Fault f;
        f.persist = true;
        f.full = true;
        f.ops = testing_vfs::kWrite | testing_vfs::kShmMap | testing_vfs::kTruncate;
        vfs.arm(f);
        auto s = SqlitePrefs::open(dir.dir, log);
        EXPECT_TRUE(s->path().empty());
    }
    auto errs = errorsOf(log);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find("cannot create"), std::string::npos) << errs[0];
    EXPECT_NE(errs[0].find("full"), std::string::npos) << errs[0];
    EXPECT_TRUE(fs::is_empty(dir.dir)) << ::testing::PrintToString(dir.strangers());
}

// A disk with no space left mid-session: the log cannot grow, yet once a
// checkpoint has copied it into the file, commits write over its own bytes.
// Frames are saved again at once, not at the next pause.
TEST(SqlitePrefsFaultsTest, AFullDiskMidSessionCheckpointsAndSavesWithoutWaitingForAPause) {
    StoreDir dir;
    services_impl::Log log;
    Clock clock;
    SqlitePrefs::Options o = optionsWith(clock);
    o.checkpointInterval = 1e9;  // no checkpoint but the one the full disk asks for
    o.checkpointPages = 1 << 30;
    FaultyVfs vfs;
    auto s = SqlitePrefs::open(dir.dir, log, o);
    s->setInt(Keys::coins, 20000);
    s->setFloat(Keys::FuelRes, 1.0f);
    s->setInt(kFrameKey, 0);
    s->flush();  // the file has every page it will need
    // The keys the file already holds: new pages would need space the disk has not.
    auto drive = [&](int k) {
        const auto before = s->stats();
        s->setInt(kFrameKey, k);
        s->setInt(Keys::coins, 20000 - k);
        s->setFloat(Keys::FuelRes, 1.0f - 0.001f * static_cast<float>(k));
        clock.t = clock.t + kFrameTime;
        s->endFrame();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (s->stats().commits + s->stats().failedCommits == before.commits + before.failedCommits &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    };
    for (int k = 1; k <= 30; ++k) drive(k);  // the log grows a frame or so a commit
    FaultyVfs::Fault full;
    full.persist = true;
    full.full = true;
    full.growthOnly = true;
    full.ops = testing_vfs::kWrite;
    vfs.arm(full);
    for (int k = 31; k <= 60; ++k) {
        drive(k);
        EXPECT_EQ(s->framesSaved(), s->framesEnded()) << "frame " << k << " waits for a pause";
    }
    EXPECT_GT(vfs.failed(), 0) << "the disk never refused";
    EXPECT_GE(s->stats().checkpoints, 2u);
    EXPECT_TRUE(errorsOf(log).empty()) << ::testing::PrintToString(errorsOf(log));
    vfs.disarm();
    s.reset();
    services_impl::Log again;
    auto reopened = SqlitePrefs::open(dir.dir, again);
    EXPECT_EQ(reopened->getInt(kFrameKey), 60);
    EXPECT_EQ(reopened->getInt(Keys::coins), 20000 - 60);
}

// A launch killed at each step of making a new player's store: the next
// launch finds nothing damaged and nothing lost, and says so.
TEST(SqlitePrefsFaultsTest, AKillWhileANewStoreIsMadeIsNoDamage) {
    constexpr int kKilled = 9, kMade = 7;
    long kills = 0;
    for (long nth = 1;; ++nth) {
        SCOPED_TRACE("killed at file operation " + std::to_string(nth));
        StoreDir dir;
        const pid_t pid = fork();
        if (pid == 0) {
            FaultyVfs vfs;
            FaultyVfs::Fault kill;
            kill.nth = nth;
            kill.exitStatus = kKilled;
            vfs.arm(kill);
            services_impl::Log quiet;
            auto s = SqlitePrefs::open(dir.dir, quiet);
            _exit(s->path().empty() ? 3 : kMade);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (WEXITSTATUS(status) == kMade) break;  // the store was made before the nth operation
        ASSERT_EQ(WEXITSTATUS(status), kKilled);
        ++kills;
        services_impl::Log log;
        {
            auto s = SqlitePrefs::open(dir.dir, log);
            EXPECT_EQ(s->path(), dir.file());
            s->setInt(Keys::coins, 350);
            s->flush();
            EXPECT_TRUE(s->allSaved());
        }
        EXPECT_TRUE(errorsOf(log).empty()) << ::testing::PrintToString(errorsOf(log));
        EXPECT_TRUE(dir.strangers().empty()) << ::testing::PrintToString(dir.strangers());
        EXPECT_EQ(readStore(dir.file()), (State{{"coins", 350}}));
    }
    EXPECT_GT(kills, 3);
}

}  // namespace
