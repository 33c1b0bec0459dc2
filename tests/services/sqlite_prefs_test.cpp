#include "services/sqlite_prefs.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include "engine/runtime.h"
#include "platform/services.h"
#include "services/log.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using services_impl::SqlitePrefs;
using namespace std::string_literals;

double monotonicNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class Pred>
bool waitFor(Pred pred, double seconds = 5.0) {
    const double end = monotonicNow() + seconds;
    while (!pred()) {
        if (monotonicNow() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

using test_files::readFile;
using test_files::writeFile;

std::string garbage(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

class SqlitePrefsTest : public ::testing::Test {
protected:
    std::string dir;
    services_impl::Log log;

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "throttle-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::unique_ptr<SqlitePrefs> open(SqlitePrefs::Options options = {}) {
        return SqlitePrefs::open(dir, log, std::move(options));
    }
    std::string file() const { return dir + "/progress.db"; }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& l : log.lines())
            if (l.level == services_impl::Log::Level::Error) out.push_back(l.text);
        return out;
    }
    // Saves coins 500 (the state the next launch backs up), then 700 on top;
    // returns the log the second session had beside the file before closing.
    std::string saveTwoSessions() {
        {
            auto s = open();
            s->setInt("coins", 500);
            s->setString("UnlockedPlayer3", "Purchased");
        }
        auto s = open();
        s->setInt("coins", 700);
        s->endFrame();
        EXPECT_TRUE(waitFor([&] { return s->stats().commits >= 1; }));
        return readFile(file() + "-wal");
    }
    // The damaged files kept aside (their logs beside them not counted).
    std::vector<std::string> keptAside() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            auto endsWith = [&](std::string_view s) { return name.size() >= s.size() && name.ends_with(s); };
            if (name.rfind("progress.db.corrupt-", 0) == 0 && !endsWith("-wal") && !endsWith("-shm"))
                out.push_back(e.path().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// ---- values -------------------------------------------------------------

struct ValueCase {
    std::string key;
    SqlitePrefs::Value value;
};

const std::vector<ValueCase>& valueCases() {
    static const std::vector<ValueCase> cases = {
        {"coins", 0},
        {"Coins", -7},  // keys are case-sensitive
        {"gems", INT_MIN},
        {"Level", INT_MAX},
        {"musicVolume", 0.25f},
        {"FuelRes", -0.0f},
        {"tiny", 1e-38f},
        {"huge", std::numeric_limits<float>::max()},
        {"forever", std::numeric_limits<float>::infinity()},
        {"QualityLevel", "High"s},
        {"UnlockedPlayer3", "Purchased"s},
        {"LastClaimed", ""s},
        {"label", "Ünïcødé 車 \"quoted\" 'single'"s},
        {"nul", "a\0b"s},
        {"k'); DELETE FROM prefs; --", "x'); DROP TABLE prefs; --"s},
        {"", 42},
        {std::string(300, 'k'), std::string(5000, 'v')},
    };
    return cases;
}

// Reads key with every kind: its own kind gives want, the others their default.
void expectStored(const SqlitePrefs& s, const ValueCase& c) {
    SCOPED_TRACE("key " + c.key.substr(0, 40));
    EXPECT_TRUE(s.hasKey(c.key));
    const int intDefault = 123456;
    const float floatDefault = -99.5f;
    const std::string textDefault = "none";
    if (auto* v = std::get_if<int>(&c.value)) {
        EXPECT_EQ(s.getInt(c.key, intDefault), *v);
    } else {
        EXPECT_EQ(s.getInt(c.key, intDefault), intDefault);
    }
    if (auto* v = std::get_if<float>(&c.value)) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.getFloat(c.key, floatDefault)), std::bit_cast<std::uint32_t>(*v));
    } else {
        EXPECT_EQ(s.getFloat(c.key, floatDefault), floatDefault);
    }
    if (auto* v = std::get_if<std::string>(&c.value)) {
        EXPECT_EQ(s.getString(c.key, textDefault), *v);
    } else {
        EXPECT_EQ(s.getString(c.key, textDefault), textDefault);
    }
}

void store(SqlitePrefs& s, const ValueCase& c) {
    if (auto* v = std::get_if<int>(&c.value)) s.setInt(c.key, *v);
    if (auto* v = std::get_if<float>(&c.value)) s.setFloat(c.key, *v);
    if (auto* v = std::get_if<std::string>(&c.value)) s.setString(c.key, *v);
}

TEST_F(SqlitePrefsTest, EveryKindSurvivesAReopenAndAnotherKindReadsTheDefault) {
    {
        auto s = open();
        ASSERT_EQ(s->path(), file());
        // The same key first as another kind: the last write decides the kind.
        for (auto& c : valueCases()) s->setString(c.key, "earlier");
        s->endFrame();
        for (auto& c : valueCases()) store(*s, c);
        for (auto& c : valueCases()) expectStored(*s, c);
        EXPECT_FALSE(s->hasKey("COINS"));
        // Closed with the last writes still in the frame: the destructor saves them.
    }
    auto s = open();
    for (auto& c : valueCases()) expectStored(*s, c);
    EXPECT_FALSE(s->hasKey("COINS"));
    auto all = s->snapshot();
    ASSERT_EQ(all.size(), valueCases().size());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.first < b.first; }));
    EXPECT_EQ(s->getInt("absent", 5), 5);
    EXPECT_EQ(s->getString("absent"), "");
    EXPECT_TRUE(errors().empty());
}

TEST_F(SqlitePrefsTest, CommitsAtMostEveryIntervalAndOnlyWhenSomethingChanged) {
    std::atomic<double> t{0};
    SqlitePrefs::Options o;
    o.clock = [&] { return t.load(); };
    auto s = open(o);
    auto commits = [&] { return s->stats().commits; };

    s->setInt("coins", 1);
    s->endFrame();
    ASSERT_TRUE(waitFor([&] { return commits() == 1; }));  // the first change goes out at once

    for (int i = 2; i <= 5; ++i) {  // four frames inside one interval
        t = 0.02 * (i - 1);
        s->setInt("coins", i);
        s->endFrame();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(commits(), 1u);

    t = 0.1;
    s->endFrame();  // nothing new this frame, but the earlier ones are now due
    ASSERT_TRUE(waitFor([&] { return commits() == 2; }));

    t = 0.5;
    s->setInt("coins", 5);  // the value it already has
    s->endFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(commits(), 2u);
    EXPECT_EQ(s->stats().failedCommits, 0u);

    s.reset();
    EXPECT_EQ(open()->getInt("coins"), 5);
}

// Whether a second set is a change is the writer's call, made on its own copy
// of every value: each row sets a key, lets it commit, sets it again and
// says whether a commit must follow. Values that read back the same but differ
// in their bits (a negative zero) or in their kind are changes.
TEST_F(SqlitePrefsTest, ASetOfTheValueAlreadyThereCommitsNothing) {
    const std::string longText(80, 'x');
    struct Case {
        const char* what;
        std::function<void(SqlitePrefs&)> first, second;
        bool commits;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"the same int", [](SqlitePrefs& s) { s.setInt("k", 7); }, [](SqlitePrefs& s) { s.setInt("k", 7); }, false},
        {"another int", [](SqlitePrefs& s) { s.setInt("k", 7); }, [](SqlitePrefs& s) { s.setInt("k", 8); }, true},
        {"NaN over NaN", [&](SqlitePrefs& s) { s.setFloat("k", nan); }, [&](SqlitePrefs& s) { s.setFloat("k", nan); },
         false},
        {"-0.0 over 0.0", [](SqlitePrefs& s) { s.setFloat("k", 0.0f); }, [](SqlitePrefs& s) { s.setFloat("k", -0.0f); },
         true},
        {"the int's bits as a float", [](SqlitePrefs& s) { s.setInt("k", 0x3f800000); },
         [](SqlitePrefs& s) { s.setFloat("k", 1.0f); }, true},
        {"the same short text", [](SqlitePrefs& s) { s.setString("k", "12/25/2026"); },
         [](SqlitePrefs& s) { s.setString("k", "12/25/2026"); }, false},
        {"a short text's first bytes", [](SqlitePrefs& s) { s.setString("k", "12/25/2026"); },
         [](SqlitePrefs& s) { s.setString("k", "12/25"); }, true},
        {"the same long text", [&](SqlitePrefs& s) { s.setString("k", longText); },
         [&](SqlitePrefs& s) { s.setString("k", longText); }, false},
        {"a long text one byte on", [&](SqlitePrefs& s) { s.setString("k", longText); },
         [&](SqlitePrefs& s) { s.setString("k", longText + "y"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        std::atomic<double> t{0};
        SqlitePrefs::Options o;
        o.clock = [&] { return t.load(); };
        auto s = open(o);
        c.first(*s);
        s->endFrame();
        ASSERT_TRUE(waitFor([&] { return s->stats().commits == 1; }));
        t = 1.0;
        c.second(*s);
        s->endFrame();
        if (c.commits)
            EXPECT_TRUE(waitFor([&] { return s->stats().commits == 2; }));
        else {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            EXPECT_EQ(s->stats().commits, 1u);
        }
    }
}

// A crash leaves what the log holds since the last checkpoint at the mercy
// of the log: the writer checkpoints about every second of play, not once a
// thousand pages have piled up (some 100 s of play).
TEST_F(SqlitePrefsTest, TheLogIsCheckpointedAboutEverySecondOfPlay) {
    std::atomic<double> t{1.0};
    SqlitePrefs::Options o;
    o.clock = [&] { return t.load(); };
    auto s = open(o);
    for (int frame = 1; frame <= 100; ++frame) {  // ten seconds, a commit every tenth
        const auto commits = s->stats().commits;
        s->setInt("coins", frame);
        t = t.load() + 0.1;
        s->endFrame();
        ASSERT_TRUE(waitFor([&] { return s->stats().commits > commits; }));
    }
    EXPECT_GE(s->stats().checkpoints, 8u);
    EXPECT_LE(s->stats().checkpoints, 12u) << "a checkpoint a commit would sync all the time";
    EXPECT_EQ(s->stats().failedCommits, 0u);
}

// A caller that writes a key every frame mostly writes what is there. Those
// frames reach the writer while it waits out an interval, and must not start
// one of their own: the clock stands still at the end, so a change that waited
// for another interval would never be saved.
TEST_F(SqlitePrefsTest, FramesThatChangeNothingDoNotHoldBackTheNextChange) {
    std::atomic<double> t{0};
    SqlitePrefs::Options o;
    o.clock = [&] { return t.load(); };
    auto s = open(o);
    const std::string coins = "coins";
    s->setInt(coins, 1);
    s->endFrame();
    ASSERT_TRUE(waitFor([&] { return s->stats().commits == 1; }));

    t = 1.0;
    s->setInt(coins, 2);
    s->endFrame();
    ASSERT_TRUE(waitFor([&] { return s->stats().commits == 2; }));
    for (int frame = 0; frame < 20; ++frame) {  // inside the interval that commit began
        s->setInt(coins, 2);
        s->endFrame();
    }
    t = 1.15;  // the writer wakes, finds nothing changed
    ASSERT_TRUE(waitFor([&] { return s->allSaved(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(s->stats().commits, 2u);

    s->setInt(coins, 3);
    s->endFrame();
    EXPECT_TRUE(waitFor([&] { return s->stats().commits == 3; }));
    s.reset();
    EXPECT_EQ(open()->getInt("coins"), 3);
}

// A frame wakes the writer only when it went to sleep with nothing to do;
// the frame's hand-over and the writer's going to sleep race, and a lost
// wake-up would leave the change unsaved until some later frame. The rounds
// end their frames at every moment of the writer's way to sleep.
TEST_F(SqlitePrefsTest, AFrameAfterTheWriterFellAsleepIsSavedWithoutAnotherFrame) {
    SqlitePrefs::Options o;
    o.commitInterval = 0.0005;
    auto s = open(o);
    const std::string coins = "coins";
    std::uint64_t commits = s->stats().commits;
    for (int round = 0; round < 400; ++round) {
        std::this_thread::sleep_for(std::chrono::microseconds(round % 40 * 25));
        s->setInt(coins, round + 1);
        s->endFrame();
        ASSERT_TRUE(waitFor([&] { return s->stats().commits > commits; })) << "round " << round;
        commits = s->stats().commits;
    }
    EXPECT_EQ(s->stats().failedCommits, 0u);
    s.reset();
    EXPECT_EQ(open()->getInt("coins"), 400);
}

TEST_F(SqlitePrefsTest, KeysAddedWhileTheWriterCommitsAllReachTheFile) {
    // Frames hand the writer their keys by reference into the cache: new keys
    // by the thousand make the cache grow and rehash while earlier frames are
    // still queued or being committed.
    SqlitePrefs::Options o;
    o.commitInterval = 0.001;
    auto s = open(o);
    const int frames = 200, perFrame = 50;
    for (int f = 0; f < frames; ++f) {
        for (int k = 0; k < perFrame; ++k)
            s->setInt("a key long enough to live on the heap " + std::to_string(f * perFrame + k), f);
        s->setString("LastClaimed", "frame " + std::to_string(f));
        s->endFrame();
    }
    s.reset();
    auto again = open();
    for (int i = 0; i < frames * perFrame; i += 97)
        ASSERT_EQ(again->getInt("a key long enough to live on the heap " + std::to_string(i), -1), i / perFrame) << i;
    EXPECT_EQ(again->getString("LastClaimed"), "frame " + std::to_string(frames - 1));
    EXPECT_TRUE(errors().empty());
}

// Frames pass to the writer through a ring of fixed size; what does not fit
// (a huge frame, a huge text, a writer far behind) goes another way and must
// still reach the file whole, with the last write of every key winning.
TEST_F(SqlitePrefsTest, FramesTooBigForTheWayToTheWriterStillReachTheFileWholeAndInOrder) {
    struct Case {
        const char* name;
        int frames, keysPerFrame, textSize;
        bool writerHeldUp;  // its clock stands still until the end: the ring fills and stays full
    };
    const std::vector<Case> cases = {
        {"one frame of 70 000 new keys", 1, 70'000, 10, false},
        {"a text of 2 MB", 3, 5, 2'000'000, false},
        {"frames piling up behind a writer held up", 60, 3000, 40, true},
        {"texts that wrap round the ring", 400, 300, 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::atomic<double> t{1.0};
        SqlitePrefs::Options o;
        if (c.writerHeldUp) o.clock = [&] { return t.load(); };
        std::map<std::string, SqlitePrefs::Value> want;
        {
            auto s = open(o);
            s->setInt("coins", 1);
            s->flush();
            for (int f = 0; f < c.frames; ++f) {
                for (int k = 0; k < c.keysPerFrame; ++k) {
                    // Keys come back in later frames with new values and new kinds.
                    const std::string key = "k" + std::to_string((f * 7 + k) % (c.keysPerFrame + f + 1));
                    if (k % 3 == 0) {
                        std::string text(static_cast<std::size_t>(c.textSize), static_cast<char>('a' + (f + k) % 26));
                        s->setString(key, text);
                        want[key] = text;
                    } else {
                        s->setInt(key, f * 100'000 + k);
                        want[key] = f * 100'000 + k;
                    }
                }
                s->setInt("coins", f + 2);
                s->endFrame();
            }
            want["coins"] = c.frames + 1;
            t = 100.0;
            s->flush();
            EXPECT_TRUE(s->allSaved());
            EXPECT_EQ(s->stats().failedCommits, 0u);
        }
        auto s = open();
        auto all = s->snapshot();
        ASSERT_EQ(all.size(), want.size());
        for (auto& [key, value] : all) {
            ASSERT_TRUE(want[key] == value) << key;
        }
        EXPECT_TRUE(errors().empty());
    }
}

TEST_F(SqlitePrefsTest, AnotherReaderOfTheFileNeverSeesHalfAFrame) {
    const int start = 1'000'000;
    SqlitePrefs::Options o;
    o.commitInterval = 0.001;  // many commits, many chances to be caught halfway
    auto s = open(o);
    s->setInt("coins", start);
    s->setInt("itemsBought", 0);
    s->flush();

    std::atomic<bool> done{false};
    int looks = 0, torn = 0;
    std::thread reader([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* st = nullptr;
        // One statement is one snapshot of the file.
        sqlite3_prepare_v2(db,
                           "SELECT (SELECT value FROM prefs WHERE key = 'coins'),"
                           "       (SELECT value FROM prefs WHERE key = 'itemsBought')",
                           -1, &st, nullptr);
        while (!done) {
            if (sqlite3_step(st) == SQLITE_ROW) {
                ++looks;
                if (sqlite3_column_int(st, 0) != start - 100 * sqlite3_column_int(st, 1)) ++torn;
            }
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    });
    for (int f = 1; f <= 2000; ++f) {
        s->setInt("coins", start - 100 * f);
        s->setFloat("FuelRes", static_cast<float>(f));
        s->setInt("itemsBought", f);
        s->endFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << looks << " looks";
    EXPECT_GT(looks, 100);
}

// ---- crashes ------------------------------------------------------------

struct Report {
    int frame;
    int saved = 0;  // the latest frame the store said was committed, as the child saw it
};

// Runs body in a child process that reports on a pipe; body never returns.
template <class Body>
pid_t spawn(int& readEnd, Body body) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    readEnd = fds[0];
    return pid;
}

std::vector<Report> readReports(int fd) {
    std::vector<Report> out;
    Report r;
    while (read(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r)) out.push_back(r);
    close(fd);
    return out;
}

// Waits for a child started by spawn: its reports, and whether it died of
// the SIGKILL the test meant for it (rather than failing on its own).
std::vector<Report> reap(pid_t pid, int fd, bool& killed) {
    auto reports = readReports(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return reports;
}

void report(int fd, int frame, int saved = 0) {
    Report r{frame, saved};
    if (write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(3);
}

// Runs body in a child that ends by calling the crash it is given (SIGKILL,
// as a crash would take the game, with everything still open); true when it
// got that far (body may _exit early to say it failed).
template <class Body>
bool crashesAfter(Body body) {
    int fd = -1;
    pid_t pid = spawn(fd, [&](int out) {
        body([out] {
            report(out, 1);
            raise(SIGKILL);
        });
    });
    if (pid <= 0) return false;
    bool killed = false;
    return reap(pid, fd, killed).size() == 1 && killed;
}

TEST_F(SqlitePrefsTest, FlushIsDurableAtOnceWhileFramesWaitForTheirInterval) {
    struct Case {
        bool flush;
        bool laterFramesKept;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.flush ? "with flush" : "without flush");
        TearDown();
        SetUp();
        ASSERT_TRUE(crashesAfter([&](auto crash) {
            services_impl::Log childLog;
            SqlitePrefs::Options o;
            o.commitInterval = 3600;  // nothing but the first change and the flush reaches the file
            auto s = SqlitePrefs::open(dir, childLog, o);
            s->setInt("coins", 100);
            s->endFrame();
            if (!waitFor([&] { return s->stats().commits == 1; })) _exit(2);
            for (int f = 1; f <= 5; ++f) {
                s->setInt("coins", 100 + f);
                s->setInt("item" + std::to_string(f), 2);
                s->endFrame();
            }
            s->setString("LastClaimed", "mid-frame");  // not yet ended as a frame
            if (c.flush) s->flush();
            crash();
        }));

        auto s = open();
        EXPECT_EQ(s->getInt("coins"), c.laterFramesKept ? 105 : 100);
        for (int f = 1; f <= 5; ++f) EXPECT_EQ(s->hasKey("item" + std::to_string(f)), c.laterFramesKept);
        EXPECT_EQ(s->getString("LastClaimed"), c.laterFramesKept ? "mid-frame" : "");
        EXPECT_TRUE(errors().empty());
    }
}

TEST_F(SqlitePrefsTest, TheRuntimeHandsOverEachFrameAndMakesThemDurableAtPause) {
    ASSERT_TRUE(crashesAfter([&](auto crash) {
        services_impl::Log childLog;
        SqlitePrefs::Options o;
        o.commitInterval = 3600;  // after the first commit only a flush reaches the file
        auto s = SqlitePrefs::open(dir, childLog, o);
        Services adapters;
        adapters.prefs = s.get();
        adapters.log = &childLog;
        engine::Runtime rt(adapters);
        s->setInt("coins", 1);
        rt.frame(1.0f / 60);
        if (!waitFor([&] { return s->stats().commits == 1; })) _exit(2);
        s->setInt("coins", 2);
        rt.frame(1.0f / 60);
        rt.pause(true);
        s->setInt("coins", 3);  // after the pause, never flushed
        rt.frame(1.0f / 60);
        crash();
    }));
    EXPECT_EQ(open()->getInt("coins"), 2);
}

// Every frame the store said it saved survives a kill, whenever it comes:
// the child reports a frame as saved only once the store counts it so.
TEST_F(SqlitePrefsTest, KilledDuringABurstTheFileOpensWithEveryFrameTheStoreSaid) {
    const int start = 1'000'000;
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> killAfterMs(30, 350);
    int lastFrame = 0, savedSeen = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fd = -1;
        pid_t pid = spawn(fd, [&](int out) {
            services_impl::Log childLog;
            SqlitePrefs::Options o;
            o.checkpointPages = 2;  // checkpoints all the time, so kills land in them too
            auto s = SqlitePrefs::open(dir, childLog, o);
            int f = s->getInt("frame");
            // The purchase of every frame the store has ended, by its count.
            std::vector<int> frameOf(1, f);
            const double end = monotonicNow() + 30;
            while (monotonicNow() < end) {
                ++f;
                // One purchase a frame: the coins and the item must land together.
                s->setInt("coins", start - 100 * f);
                s->setFloat("FuelRes", static_cast<float>(f) * 0.5f);
                s->setString("LastItem", "item" + std::to_string(f));
                s->setInt("itemsBought", f);
                s->setInt("frame", f);
                s->endFrame();
                frameOf.push_back(f);
                if (f % 400 == 0) {
                    s->flush();  // a frame of its own, with nothing new
                    frameOf.push_back(f);
                }
                report(out, f, frameOf[s->framesSaved()]);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            _exit(4);
        });
        ASSERT_GT(pid, 0);
        std::vector<Report> reports;
        bool killed = false;
        std::thread reaper([&] { reports = reap(pid, fd, killed); });
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
        kill(pid, SIGKILL);
        reaper.join();
        ASSERT_TRUE(killed) << "the child failed on its own";

        int mustHave = lastFrame, reported = lastFrame;
        for (const Report& r : reports) {
            mustHave = std::max(mustHave, r.saved);
            reported = r.frame;
        }
        auto s = open();
        ASSERT_TRUE(errors().empty()) << errors().front();
        const int f = s->getInt("frame");
        EXPECT_GE(f, mustHave) << "a frame the store said was saved was lost";
        EXPECT_LE(f, reported + 1);  // the child may die between a frame and its report
        EXPECT_EQ(s->getInt("coins"), start - 100 * f);
        EXPECT_EQ(s->getInt("itemsBought"), f);
        EXPECT_EQ(s->getString("LastItem"), "item" + std::to_string(f));
        EXPECT_EQ(s->getFloat("FuelRes"), static_cast<float>(f) * 0.5f);
        savedSeen += mustHave > lastFrame;
        lastFrame = f;
    }
    EXPECT_TRUE(keptAside().empty());
    EXPECT_GT(lastFrame, 0);
    EXPECT_GT(savedSeen, 0) << "no round saw the store save anything";
}

// The count of saved frames follows the writer: a frame counts once its
// commit is done, frames with nothing new once those before them are, and
// nothing while the disk refuses.
TEST_F(SqlitePrefsTest, FramesCountAsSavedOnlyOnceTheirCommitIsDone) {
    std::atomic<double> t{1.0};
    SqlitePrefs::Options o;
    o.clock = [&] { return t.load(); };
    auto s = open(o);
    EXPECT_EQ(s->framesSaved(), 0u);
    s->setInt("coins", 1);
    s->endFrame();
    ASSERT_TRUE(waitFor([&] { return s->framesSaved() == 1; }));
    s->setInt("coins", 2);
    s->endFrame();  // inside the interval: handed over, not committed
    s->endFrame();  // nothing new
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(s->framesEnded(), 3u);
    EXPECT_EQ(s->framesSaved(), 1u);
    t = 1.2;
    ASSERT_TRUE(waitFor([&] { return s->framesSaved() == 3; }));
    s->endFrame();
    EXPECT_EQ(s->framesSaved(), 4u) << "a frame with nothing new is saved with those before it";
    s->setInt("coins", 3);
    s->flush();
    EXPECT_EQ(s->framesSaved(), s->framesEnded());

    // A store that saves nothing says so.
    auto inMemory = SqlitePrefs::open(dir + "/progress.db/not-a-folder", log);
    inMemory->setInt("coins", 1);
    inMemory->endFrame();
    inMemory->flush();
    EXPECT_EQ(inMemory->framesSaved(), 0u);
}

// ---- damaged files ------------------------------------------------------

struct Damage {
    const char* name;
    std::function<void(const std::string& file)> apply;
    bool staleLog = false;
};

TEST_F(SqlitePrefsTest, ADamagedFileIsKeptAsideAndTheLastGoodBackupTakesItsPlace) {
    const std::vector<Damage> damages = {
        {"garbage bytes", [](const std::string& f) { writeFile(f, garbage(8192, 1)); }},
        {"garbage bytes beside the log of the file it replaced",
         [](const std::string& f) { writeFile(f, garbage(8192, 2)); }, true},
        {"cut short", [](const std::string& f) { fs::resize_file(f, 1024); }},
        {"a table page overwritten",
         [](const std::string& f) {
             std::string bytes = readFile(f);
             std::string junk = garbage(1024, 3);
             bytes.replace(1024, 1024, junk);
             writeFile(f, bytes);
         }},
        {"a header that forbids writing (a later file format)",
         [](const std::string& f) {
             std::string bytes = readFile(f);
             bytes[18] = 3;  // the format version a writer needs: the file passes its checks, yet takes no write
             writeFile(f, bytes);
         }},
        {"a header that forbids writing, on a file not in write-ahead mode",
         [](const std::string& f) {
             // Switching such a file to a write-ahead log is its first write, and it fails.
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             std::string bytes = readFile(f);
             bytes[18] = 3;
             writeFile(f, bytes);
         }},
        {"a folder where the file should be (unreadable)",
         [](const std::string& f) {
             fs::remove(f);
             fs::create_directory(f);
             writeFile(f + "/inside", "x");
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        TearDown();
        SetUp();
        log.clear();
        std::string wal = saveTwoSessions();
        ASSERT_FALSE(wal.empty());
        d.apply(file());
        if (d.staleLog) writeFile(file() + "-wal", wal);  // would replay coins 700 over the backup
        const bool wasFile = fs::is_regular_file(file());
        const std::string damaged = wasFile ? readFile(file()) : "";

        auto s = open();
        EXPECT_EQ(s->path(), file());
        EXPECT_EQ(s->getInt("coins"), 500);
        EXPECT_EQ(s->getString("UnlockedPlayer3"), "Purchased");

        auto aside = keptAside();
        ASSERT_FALSE(aside.empty());
        const std::string kept = aside.front();
        if (wasFile) {
            EXPECT_TRUE(readFile(kept) == damaged) << "the damaged file must be kept as it was";
        } else {
            EXPECT_TRUE(fs::exists(kept + "/inside"));
        }
        if (d.staleLog) {
            EXPECT_TRUE(fs::exists(kept + "-wal"));
        }
        auto errs = errors();
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].find(kept), std::string::npos) << errs[0];
        EXPECT_NE(errs[0].find(file() + ".backup"), std::string::npos) << errs[0];

        // The restored store is an ordinary one from here on.
        s->setInt("coins", 800);
        s.reset();
        log.clear();
        EXPECT_EQ(open()->getInt("coins"), 800);
        EXPECT_TRUE(errors().empty());
    }
}

TEST_F(SqlitePrefsTest, WithNoGoodBackupADamagedFileMakesWayForAnEmptyStore) {
    struct Case {
        const char* name;
        bool backupPresent;
    };
    for (Case c : {Case{"no backup", false}, Case{"a damaged backup", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        log.clear();
        saveTwoSessions();
        const std::string backup = file() + ".backup";
        if (c.backupPresent)
            writeFile(backup, garbage(4096, 4));
        else
            fs::remove(backup);
        writeFile(file(), garbage(4096, 5));

        auto s = open();
        EXPECT_FALSE(s->hasKey("coins"));
        EXPECT_EQ(keptAside().size(), 1u);
        auto errs = errors();
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].find(keptAside().front()), std::string::npos) << errs[0];
        EXPECT_NE(errs[0].find(backup), std::string::npos) << errs[0];
        EXPECT_NE(errs[0].find("empty store"), std::string::npos) << errs[0];
        s->setInt("coins", 1);
        s.reset();
        EXPECT_EQ(open()->getInt("coins"), 1);
    }
}

// A file the save-file fuzzer found: it asks for a later format to be written
// (header byte 18 is 18) while still in rollback-journal mode, and its rows
// hold no keys. SQLite refuses the switch to a write-ahead log with
// SQLITE_READONLY although the file itself may be written: the cause is the
// file, which no retry mends, so it is damage. Left in place, every save of
// the session and of every later one failed.
TEST_F(SqlitePrefsTest, AFileThatRefusesItsFirstWriteIsSetAsideAndSavingWorks) {
    const std::string found = readFile(THROTTLE_SOURCE_DIR "/fuzz/corpus/save_store/unsaveable-468131bd");
    ASSERT_FALSE(found.empty());
    writeFile(file(), found);

    auto s = open();
    EXPECT_EQ(s->path(), file());
    ASSERT_EQ(keptAside().size(), 1u);
    EXPECT_TRUE(readFile(keptAside().front()) == found) << "the damaged file must be kept as it was";
    auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find("cannot be written"), std::string::npos) << errs[0];
    EXPECT_NE(errs[0].find("empty store"), std::string::npos) << errs[0];

    s->setInt("coins", 1);
    s->flush();
    EXPECT_TRUE(s->allSaved());
    EXPECT_EQ(s->stats().failedCommits, 0u);
    s.reset();
    log.clear();
    EXPECT_EQ(open()->getInt("coins"), 1);
    EXPECT_TRUE(errors().empty());
}

// The check that a file takes writes must not mistake a file another
// process is writing for a damaged one: that file is left where it is.
TEST_F(SqlitePrefsTest, AFileAnotherProcessIsWritingIsLeftAloneAndTheSessionRunsInMemory) {
    {
        auto s = open();
        s->setInt("coins", 900);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    auto s = open();
    EXPECT_TRUE(s->path().empty()) << "this session saves nothing";
    EXPECT_TRUE(keptAside().empty());
    auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find("held by another process"), std::string::npos) << errs[0];
    s->setInt("coins", 1);
    s.reset();

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(open()->getInt("coins"), 900) << "the other process's file is untouched";
}

TEST_F(SqlitePrefsTest, AnUnusableDataDirectoryLeavesAWorkingStoreInMemory) {
    const std::string notADir = dir + "/taken";
    writeFile(notADir, "a file, not a folder");
    auto s = SqlitePrefs::open(notADir, log);
    EXPECT_TRUE(s->path().empty());
    s->setInt("coins", 3);
    s->endFrame();
    s->flush();
    EXPECT_EQ(s->getInt("coins"), 3);
    auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find(notADir), std::string::npos);
    EXPECT_EQ(readFile(notADir), "a file, not a folder");
}

// ---- a damaged write-ahead log --------------------------------------------

// A session killed with commits in its log since the last checkpoint: the
// backup taken at its launch holds coins 500, the log coins 700, 800 and 900
// (one commit each); with `checkpointFirst` coins 600 reached the file itself
// before them. Returns the number of frames in the log.
long crashWithCommitsInTheLog(const std::string& dir, bool checkpointFirst) {
    services_impl::Log quiet;
    {
        auto s = SqlitePrefs::open(dir, quiet);
        s->setInt("coins", 500);
        s->setString("UnlockedPlayer3", "Purchased");
    }
    int fd = -1;
    pid_t pid = spawn(fd, [&](int out) {
        services_impl::Log childLog;
        SqlitePrefs::Options o;
        o.checkpointInterval = 3600;  // the log keeps every commit until the kill
        auto s = SqlitePrefs::open(dir, childLog, o);
        if (!waitFor([&] { return fs::exists(dir + "/progress.db.backup"); })) _exit(2);
        if (checkpointFirst) {
            s->setInt("coins", 600);
            s->flush();
        }
        for (int coins : {700, 800, 900}) {
            s->setInt("coins", coins);
            s->endFrame();
            if (!waitFor([&] { return s->framesSaved() == s->framesEnded(); })) _exit(2);
        }
        report(out, 1);
        raise(SIGKILL);
    });
    bool killed = false;
    if (pid <= 0 || reap(pid, fd, killed).size() != 1 || !killed) return -1;
    return static_cast<long>((fs::file_size(dir + "/progress.db-wal") - 32) / (1024 + 24));
}

TEST_F(SqlitePrefsTest, ADamagedLogIsKeptAsideBeforeItsCommitsAreDroppedAndTheNewerCopyPlays) {
    struct Case {
        const char* name;
        bool checkpointFirst;
        long damagedFrame;  // 0: the log's header
        int coins;          // what the next launch plays on
        const char* plays;  // in the one error line
    };
    const Case cases[] = {
        {"the header, nothing checkpointed since the backup", false, 0, 500, "restored the last good backup"},
        {"the header, a checkpoint after the backup", true, 0, 600, "plays on"},
        {"the first frame, a checkpoint after the backup", true, 1, 600, "plays on"},
        {"the first frame, nothing checkpointed since the backup", false, 1, 500, "restored the last good backup"},
        {"the second of three commits", false, 2, 700, "plays on"},
        {"the whole log random bytes, a checkpoint after the backup", true, -1, 600, "plays on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        log.clear();
        const long frames = crashWithCommitsInTheLog(dir, c.checkpointFirst);
        ASSERT_EQ(frames, 3) << "one frame a commit";
        const std::string wal = file() + "-wal";
        std::string bytes = readFile(wal);
        // A byte of the header's second salt, or of the frame's page; or every byte.
        if (c.damagedFrame < 0) {
            bytes = garbage(bytes.size(), 7);
        } else {
            const std::size_t at = c.damagedFrame == 0 ? 21 : 32 + (c.damagedFrame - 1) * (1024 + 24) + 24 + 500;
            bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
        }
        writeFile(wal, bytes);
        const std::string fileBytes = readFile(file());

        auto s = open();
        EXPECT_EQ(s->getInt("coins"), c.coins);
        EXPECT_EQ(s->getString("UnlockedPlayer3"), "Purchased");
        auto errs = errors();
        ASSERT_EQ(errs.size(), 1u) << ::testing::PrintToString(errs);
        const long unusable = c.damagedFrame <= 0 ? frames : frames - c.damagedFrame + 1;
        EXPECT_NE(
            errs[0].find(std::to_string(unusable) + " frames of " + std::to_string(frames) + " could not be used"),
            std::string::npos)
            << errs[0];
        EXPECT_NE(errs[0].find(c.plays), std::string::npos) << errs[0];
        // The evidence, as the crash left it: the log and the file it belongs to.
        auto aside = keptAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(errs[0].find(aside[0] + "-wal"), std::string::npos) << errs[0];
        EXPECT_TRUE(readFile(aside[0] + "-wal") == bytes) << "the damaged log must be kept as it was";
        EXPECT_TRUE(readFile(aside[0]) == fileBytes);

        s->setInt("coins", 1000);
        s.reset();
        log.clear();
        EXPECT_EQ(open()->getInt("coins"), 1000);
        EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
    }
}

// A new player's first session killed before any checkpoint: the file is a
// page with nothing in it, everything is in the log. With the log damaged
// that file looks like a store a launch left unfinished, yet the log is kept.
TEST_F(SqlitePrefsTest, ADamagedLogOfANewStoreIsKeptNotTakenForAnUnfinishedOne) {
    ASSERT_TRUE(crashesAfter([&](auto crash) {
        services_impl::Log childLog;
        SqlitePrefs::Options o;
        o.checkpointInterval = 3600;
        auto s = SqlitePrefs::open(dir, childLog, o);
        s->setInt("coins", 350);
        s->endFrame();
        if (!waitFor([&] { return s->framesSaved() == s->framesEnded(); })) _exit(2);
        crash();
    }));
    std::string bytes = readFile(file() + "-wal");
    ASSERT_GT(bytes.size(), 32u);
    bytes[21] = static_cast<char>(bytes[21] ^ 0x5a);
    writeFile(file() + "-wal", bytes);

    auto s = open();
    auto errs = errors();
    ASSERT_EQ(errs.size(), 1u) << ::testing::PrintToString(errs);
    EXPECT_NE(errs[0].find("could not be used"), std::string::npos) << errs[0];
    EXPECT_NE(errs[0].find("empty store"), std::string::npos) << errs[0];
    ASSERT_EQ(keptAside().size(), 1u);
    EXPECT_TRUE(readFile(keptAside()[0] + "-wal") == bytes);
    s->setInt("coins", 1);
    s->flush();
    EXPECT_TRUE(s->allSaved());
}

// What a kill or a failed write leaves in a log is no damage: a last commit
// without its commit mark, a frame cut short, a last frame whose page never
// got written, a header alone, frames of an earlier round of the log.
TEST_F(SqlitePrefsTest, WhatAKillLeavesInALogOpensWithoutAWord) {
    constexpr std::size_t kFrame = 1024 + 24, kFirst = 32;
    struct Case {
        const char* name;
        std::function<void(std::string&)> apply;
        int coins;
    };
    const Case cases[] = {
        {"the last commit without its mark",
         [](std::string& b) { std::fill(b.begin() + kFirst + 2 * kFrame + 4, b.begin() + kFirst + 2 * kFrame + 8, 0); },
         800},
        {"the last frame cut short", [](std::string& b) { b.resize(kFirst + 2 * kFrame + 100); }, 800},
        {"the last frame's page never written",
         [](std::string& b) { std::fill(b.begin() + kFirst + 2 * kFrame + 24, b.end(), 0); }, 800},
        {"the header alone", [](std::string& b) { b.resize(kFirst); }, 500},
        {"the first frame of a new round, the old round after it",
         [](std::string& b) {
             // The old round's later frames carry its salts; the header and first frame are the new round's.
             for (std::size_t f = 1; f < 3; ++f)
                 b[kFirst + f * kFrame + 8] = static_cast<char>(b[kFirst + f * kFrame + 8] ^ 1);
         },
         700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        log.clear();
        ASSERT_EQ(crashWithCommitsInTheLog(dir, false), 3);
        std::string bytes = readFile(file() + "-wal");
        c.apply(bytes);
        writeFile(file() + "-wal", bytes);
        auto s = open();
        EXPECT_EQ(s->getInt("coins"), c.coins);
        EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
        EXPECT_TRUE(keptAside().empty());
    }
}

// ---- a player without the permissions ---------------------------------------

constexpr uid_t kPlayer = 65534;  // nobody

// Runs body as a player who is not root (nobody, when this process is root)
// in a child; what body returns comes back. False when no such child can run.
bool asPlayer(const std::function<std::string()>& body, std::string& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kPlayer) != 0 || setuid(kPlayer) != 0)) _exit(99);
        const std::string text = body();
        if (write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
        _exit(0);
    }
    close(fds[1]);
    out.clear();
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Hands dir and everything in it to the player (when this process can).
void giveToPlayer(const std::string& dir) {
    if (geteuid() != 0) return;
    if (chown(dir.c_str(), kPlayer, kPlayer) != 0) return;
    for (auto& e : fs::directory_iterator(dir))
        if (chown(e.path().c_str(), kPlayer, kPlayer) != 0) return;
}

// A session in the child: its coins, then its error lines, one a line.
std::string playOnce(const std::string& dir) {
    services_impl::Log childLog;
    std::string out;
    {
        auto s = SqlitePrefs::open(dir, childLog);
        out = std::to_string(s->getInt("coins")) + "\n";
        s->setInt("coins", 900);
        s->flush();
    }
    for (auto& l : childLog.lines())
        if (l.level == services_impl::Log::Level::Error) out += l.text + "\n";
    return out;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TEST_F(SqlitePrefsTest, ASaveThePlayerMayNotReadPlaysFromTheBackupAndNeitherIsWritten) {
    saveTwoSessions();  // the file holds 700, the backup 500
    const std::string backup = file() + ".backup";
    giveToPlayer(dir);
    ASSERT_EQ(chmod(file().c_str(), 0), 0);
    const std::string fileBytes = readFile(file()), backupBytes = readFile(backup);
    std::string out;
    if (!asPlayer([&] { return playOnce(dir); }, out)) GTEST_SKIP() << "cannot run a child as a player who is not root";
    const auto lines = linesOf(out);
    ASSERT_EQ(lines.size(), 2u) << out;
    EXPECT_EQ(lines[0], "500") << "the backup's coins";
    EXPECT_NE(lines[1].find("Permission denied"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("plays on the last good backup " + backup), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("neither file is written"), std::string::npos) << lines[1];
    chmod(file().c_str(), 0600);
    EXPECT_TRUE(readFile(file()) == fileBytes);
    EXPECT_TRUE(readFile(backup) == backupBytes);
    EXPECT_TRUE(keptAside().empty());
}

// A folder the player may not write, with the log and index a crash left:
// whatever fails says why the system refused, never a file it did not find.
TEST_F(SqlitePrefsTest, AReadOnlyFolderNamesThePermissionItLacks) {
    struct Case {
        const char* name;
        bool playerOwnsFiles;
        int coins;
    };
    for (Case c : {Case{"files the player owns", true, 800}, Case{"files of another user", false, 800}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        saveTwoSessions();
        ASSERT_TRUE(crashesAfter([&](auto crash) {
            services_impl::Log childLog;
            auto s = SqlitePrefs::open(dir, childLog);
            s->setInt("coins", 800);
            s->endFrame();
            if (!waitFor([&] { return s->framesSaved() == s->framesEnded(); })) _exit(2);
            crash();
        }));
        ASSERT_TRUE(fs::exists(file() + "-wal") && fs::exists(file() + "-shm"));
        if (c.playerOwnsFiles) giveToPlayer(dir);
        if (!c.playerOwnsFiles && geteuid() != 0) continue;  // every file is the player's own
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        std::string out;
        const bool ran = asPlayer([&] { return playOnce(dir); }, out);
        chmod(dir.c_str(), 0700);
        if (!ran) GTEST_SKIP() << "cannot run a child as a player who is not root";
        const auto lines = linesOf(out);
        ASSERT_GE(lines.size(), 2u) << "the folder refuses something: " << out;
        EXPECT_EQ(lines[0], std::to_string(c.coins));
        for (std::size_t i = 1; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find("Permission denied"), std::string::npos) << lines[i];
            EXPECT_EQ(lines[i].find("No such file"), std::string::npos) << lines[i];
        }
    }
}

}  // namespace
