// The game killed at random moments of a run of daily claims, garage and
// customisation purchases, then started again over the same save file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Keys.h"
#include "platform/prefs_store.h"
#include "services/log.h"
#include "services/sqlite_prefs.h"
#include "tools/runner.h"
#include "tools/temp_dir.h"

namespace fs = std::filesystem;
using services_impl::SqlitePrefs;

namespace {

constexpr int kStartCoins = 20000;
constexpr int kItemPrice = 100;
constexpr const char* kFrameKey = "crashTest.frame";

double monotonicNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Report {
    int frame;  // -1: the script has ended, the child idles until killed
    int saved;  // the latest frame the store said was committed by then
};

void send(int fd, Report r) {
    if (write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(3);
}

// The game's store with one more key a frame: the frame's number, written in
// the same unit as the frame's purchases, then reported to the parent with
// the latest frame the store says it has saved.
class ReportingStore final : public PrefsStore {
public:
    ReportingStore(std::unique_ptr<SqlitePrefs> inner, int fd)
        : inner_(std::move(inner)), fd_(fd), frame_(inner_->getInt(kFrameKey)), frameOf_(1, frame_) {}
    int getInt(std::string_view k, int d) const override { return inner_->getInt(k, d); }
    float getFloat(std::string_view k, float d) const override { return inner_->getFloat(k, d); }
    std::string getString(std::string_view k, std::string_view d) const override { return inner_->getString(k, d); }
    void setInt(std::string_view k, int v) override { inner_->setInt(k, v); }
    void setFloat(std::string_view k, float v) override { inner_->setFloat(k, v); }
    void setString(std::string_view k, std::string_view v) override { inner_->setString(k, v); }
    bool hasKey(std::string_view k) const override { return inner_->hasKey(k); }
    void endFrame() override {
        inner_->setInt(kFrameKey, ++frame_);
        inner_->endFrame();
        frameOf_.push_back(frame_);
        send(fd_, {frame_, frameOf_[inner_->framesSaved()]});
        // Headless frames run back to back; a device shows one every few
        // milliseconds, which gives the writer's interval something to cover.
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    void flush() override {
        endFrame();
        inner_->flush();  // a frame of its own, with nothing new
        frameOf_.push_back(frame_);
        send(fd_, {frame_, frameOf_[inner_->framesSaved()]});
    }

private:
    std::unique_ptr<SqlitePrefs> inner_;
    int fd_;
    int frame_;
    std::vector<int> frameOf_;  // the frame key's value after each frame the store ended
};

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The child: the purchase script over the store in dir, every frame
// reported; `tell` prints the script's failures (restarted runs stop early by design).
[[noreturn]] void playAndReport(const std::string& dir, int fd, bool tell) {
    tools::RunOptions options;
    options.contentDirs = {std::string(THROTTLE_SOURCE_DIR) + "/content"};
    options.openStore = [dir, fd](const std::string&, DebugLog& log) -> std::unique_ptr<PrefsStore> {
        return std::make_unique<ReportingStore>(SqlitePrefs::open(dir, log), fd);
    };
    std::ostringstream quiet;
    const std::string script = readText(std::string(THROTTLE_SOURCE_DIR) + "/tests/reliability/purchases.script");
    if (!tools::runScript("purchases", script, "", options, quiet).passed() && tell)
        std::fputs(quiet.str().c_str(), stderr);
    send(fd, {-1, 0});
    for (;;) pause();
}

// The coins the recorded state accounts for: the start, the claimed days,
// less every recorded vehicle and customisation part.
int expectedCoins(const PrefsStore& s) {
    static const int kPayout[] = {250, 500, 1000, 1500, 2500, 5000, 7500};
    static const std::pair<int, int> kVehicles[] = {{11, 1500}, {12, 4000}, {13, 9000}};
    int coins = kStartCoins;
    for (int d = 0; d < 7; ++d)
        if (s.getInt(Keys::Day(d)) == Flags::collectedDay) coins += kPayout[d];
    for (auto [id, price] : kVehicles)
        if (s.getString(Keys::UnlockedPlayer(id)) == Flags::ownedVehicle) coins -= price;
    for (int p = 10; p <= 15; ++p)
        for (int i = 0; i <= 10; ++i)
            for (const std::string& k : {Keys::colorPurchased(p, i), Keys::tyrePurchased(p, i),
                                         Keys::spoilerPurchased(p, i), Keys::decalsPurchased(p, i)})
                if (s.getInt(k) == Flags::boughtItem) coins -= kItemPrice;
    return coins;
}

class CrashSafetyTest : public ::testing::Test {
protected:
    // A new install with the starting coins, already on disk.
    void newInstall() {
        dir_ = std::make_unique<tools::TempDir>("throttle-crash");
        services_impl::Log log;
        auto s = SqlitePrefs::open(dir_->path(), log);
        s->setInt(Keys::coins, kStartCoins);
        s->endFrame();
        s->flush();
    }

    struct Round {
        std::vector<Report> reports;
        bool ended = false;  // the script ran to its end before the kill
    };

    // Plays in a child, kills it after `after` seconds (never, when negative).
    Round play(double after) {
        Round r;
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            playAndReport(dir_->path(), fds[1], after < 0);
        }
        close(fds[1]);
        std::thread reader([&] {
            Report rep;
            while (read(fds[0], &rep, sizeof rep) == static_cast<ssize_t>(sizeof rep)) {
                if (rep.frame < 0) {
                    r.ended = true;
                    if (after < 0) kill(pid, SIGKILL);
                } else {
                    r.reports.push_back(rep);
                }
            }
            close(fds[0]);
        });
        if (after >= 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(after));
            kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        reader.join();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child failed: " << status;
        return r;
    }

    std::unique_ptr<tools::TempDir> dir_;
};

// What the store said it saved is on disk after the kill, however busy the
// machine was: the check is the store's word, not a clock.
TEST_F(CrashSafetyTest, KilledAtRandomMomentsOfPurchasesTheStoreKeepsEveryFrameItSaidItSaved) {
    // One undisturbed run: the script's own expectations pass and the
    // accounting below matches what the game did; it also sizes the kill window.
    newInstall();
    const double started = monotonicNow();
    Round whole = play(-1);
    const double length = monotonicNow() - started;
    ASSERT_TRUE(whole.ended);
    std::printf("one undisturbed run: %zu frames in %.2f s\n", whole.reports.size(), length);
    {
        services_impl::Log log;
        auto s = SqlitePrefs::open(dir_->path(), log);
        ASSERT_NE(s->getInt(Keys::coins), kStartCoins) << "the script bought nothing";
        ASSERT_EQ(s->getInt(Keys::coins), expectedCoins(*s));
    }

    std::mt19937 rng(20261223);
    std::uniform_real_distribution<double> killAfter(0.0, length * 1.2);
    newInstall();
    int lastFrame = 0;
    int purchasesSeen = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Round r = play(killAfter(rng));

        int mustHave = lastFrame, reported = lastFrame;
        for (const Report& rep : r.reports) {
            mustHave = std::max(mustHave, rep.saved);
            reported = rep.frame;
        }
        services_impl::Log log;
        auto s = SqlitePrefs::open(dir_->path(), log);
        ASSERT_FALSE(s->path().empty()) << "the store did not open its file";
        for (auto& l : log.lines()) ASSERT_NE(l.level, services_impl::Log::Level::Error) << l.text;
        const int frame = s->getInt(kFrameKey);
        EXPECT_GE(frame, mustHave) << "a frame the store said it had saved was lost";
        EXPECT_LE(frame, reported + 1);  // the child may die between a frame and its report
        const int coins = s->getInt(Keys::coins);
        ASSERT_EQ(coins, expectedCoins(*s)) << "a purchase or a claim was half-applied";
        if (coins != kStartCoins) ++purchasesSeen;
        lastFrame = frame;
        s.reset();
        // Once the script is through, the next rounds start from a new install
        // so that kills keep landing among purchases.
        if (r.ended) {
            newInstall();
            lastFrame = 0;
        }
    }
    EXPECT_GT(purchasesSeen, 20);
}

}  // namespace

namespace {

// Every claim and purchase the recorded state holds.
int progressOf(const PrefsStore& s) {
    int done = 0;
    for (int d = 0; d < 7; ++d) done += s.getInt(Keys::Day(d)) == Flags::collectedDay;
    for (int id : {11, 12, 13}) done += s.getString(Keys::UnlockedPlayer(id)) == Flags::ownedVehicle;
    for (int p = 10; p <= 15; ++p)
        for (int i = 0; i <= 10; ++i)
            for (const std::string& k : {Keys::colorPurchased(p, i), Keys::tyrePurchased(p, i),
                                         Keys::spoilerPurchased(p, i), Keys::decalsPurchased(p, i)})
                done += s.getInt(k) == Flags::boughtItem;
    return done;
}

std::string integrityOf(const std::string& file) {
    sqlite3* db = nullptr;
    std::string out = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// One run of the executable over `dir`: how many claims and purchases it
// said were saved (their "dump" markers on the console, each printed once the
// app's trip to the background has committed and synced the store), killed
// after `after` seconds (never, when negative).
struct ExecutableRound {
    int marks = 0;
    double startedAt = 0;
    int status = 0;
};

ExecutableRound runExecutable(const std::string& dir, double after) {
    ExecutableRound r;
    const std::string script = std::string(THROTTLE_SOURCE_DIR) + "/tests/reliability/purchases_paced.script";
    const std::string content = std::string(THROTTLE_SOURCE_DIR) + "/content";
    // Line-buffered through stdbuf, so that each marker leaves the process as
    // it is printed; stdbuf preloads its library, which a sanitizer build
    // must be told to accept.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                  "verify_asan_link_order=0");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {"stdbuf",    "-oL",   THROTTLE_BINARY, "run", script,
                                      "--content", content, "--data-dir",    dir};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return r;
    r.startedAt = monotonicNow();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvpe("stdbuf", argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    std::thread reader([&] {
        FILE* in = fdopen(fds[0], "r");
        char line[4096];
        while (in && std::fgets(line, sizeof line, in)) {
            const std::string text = line;
            if (text.size() > 7 && text.compare(text.size() - 7, 7, ": dump\n") == 0) ++r.marks;
        }
        if (in) std::fclose(in);
    });
    if (after >= 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(after));
        kill(pid, SIGKILL);
    }
    waitpid(pid, &r.status, 0);
    reader.join();
    return r;
}

}  // namespace

// The real executable, `throttle run --data-dir`, killed with SIGKILL at
// seeded moments of its claims and purchases; children run side by side.
// Every claim and purchase it said it saved must be on disk.
TEST(CrashSafetyExecutableTest, KilledAtSeededMomentsTheStoreKeepsEveryPurchaseItSaidItSaved) {
    const int kRounds = 200, kLanes = 6;
    auto newInstall = [](const std::string& dir) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        services_impl::Log log;
        auto s = SqlitePrefs::open(dir, log);
        s->setInt(Keys::coins, kStartCoins);
        s->flush();
    };

    tools::TempDir root("throttle-crash-exe");
    newInstall(root.path() + "/whole");
    const ExecutableRound whole = runExecutable(root.path() + "/whole", -1);
    const double length = monotonicNow() - whole.startedAt;
    ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0) << "the script failed undisturbed";
    ASSERT_EQ(whole.marks, 9);
    std::printf("one undisturbed run of the executable: %d claims and purchases in %.2f s\n", whole.marks, length);

    struct Finding {
        int round;
        std::string what;
    };
    std::vector<std::vector<Finding>> findings(kLanes);
    std::vector<int> withPurchases(kLanes, 0), killedMidway(kLanes, 0);
    std::vector<std::thread> lanes;
    for (int lane = 0; lane < kLanes; ++lane)
        lanes.emplace_back([&, lane] {
            std::mt19937 rng(20261225 + lane);
            std::uniform_real_distribution<double> killAfter(0.0, length * 1.1);
            const std::string dir = root.path() + "/lane" + std::to_string(lane);
            int lastProgress = 0;
            for (int round = lane; round < kRounds; round += kLanes) {
                auto note = [&](std::string what) { findings[lane].push_back({round, std::move(what)}); };
                // A new install every other round; between them a run over the
                // killed one's store, which must not lose what it found.
                if (round % (2 * kLanes) < kLanes) {
                    newInstall(dir);
                    lastProgress = 0;
                }
                const bool fromNew = lastProgress == 0;
                const ExecutableRound r = runExecutable(dir, killAfter(rng));
                if (WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGKILL)
                    ++killedMidway[lane];
                else if (WIFSIGNALED(r.status))
                    note("the executable died of signal " + std::to_string(WTERMSIG(r.status)));
                else if (fromNew && WEXITSTATUS(r.status) != 0)
                    note("the script failed from a new install");
                const int mustHave = r.marks;
                if (const std::string check = integrityOf(dir + "/progress.db"); check != "ok")
                    note("integrity check: " + check);
                services_impl::Log log;
                auto s = SqlitePrefs::open(dir, log);
                if (s->path().empty()) note("the store did not open its file");
                for (auto& l : log.lines())
                    if (l.level == services_impl::Log::Level::Error) note("error at reopen: " + l.text);
                const int progress = progressOf(*s);
                if (progress < lastProgress)
                    note("a counter went back: " + std::to_string(progress) + " after " + std::to_string(lastProgress));
                // A run over a store that has some of them done stops at the first, so its marks count on top.
                if (progress < std::max(lastProgress, mustHave))
                    note(std::to_string(progress) + " claims and purchases on disk, " + std::to_string(mustHave) +
                         " said to be saved before the kill");
                if (s->getInt(Keys::coins) != expectedCoins(*s)) note("a purchase or a claim was half-applied");
                if (progress > 0) ++withPurchases[lane];
                lastProgress = progress;
            }
        });
    for (auto& t : lanes) t.join();
    int purchasesSeen = 0, midway = 0;
    for (int lane = 0; lane < kLanes; ++lane) {
        purchasesSeen += withPurchases[lane];
        midway += killedMidway[lane];
        for (const Finding& f : findings[lane]) ADD_FAILURE() << "round " << f.round << ": " << f.what;
    }
    std::printf(
        "crash test of the executable: %d kills, %d of them before the script's end, %d with purchases on "
        "disk\n",
        kRounds, midway, purchasesSeen);
    EXPECT_GT(midway, kRounds / 4);  // half the rounds run over a store that has all done, and end at once
    EXPECT_GT(purchasesSeen, kRounds / 3);
}
