// `throttle play --data-dir DIR` on a machine without a display: the
// autoplay stands in for the player, on the player's own save.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Keys.h"
#include "services/log.h"
#include "services/sqlite_prefs.h"
#include "tools/temp_dir.h"

namespace {

using services_impl::SqlitePrefs;

// Runs the executable with no display in its environment; its console output.
std::string runWithoutDisplay(std::vector<std::string> words, int& status) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(THROTTLE_BINARY, argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(pid, &status, 0);
    return out;
}

TEST(PlayWithoutDisplayTest, TheAutoplayPlaysOnTheSaveTheDataDirNames) {
    tools::TempDir dir("throttle-play-dir");
    {
        services_impl::Log log;
        auto s = SqlitePrefs::open(dir.path(), log);
        s->setInt(Keys::coins, 3650);
        s->flush();
    }
    int status = 0;
    const std::string out = runWithoutDisplay({THROTTLE_BINARY, "play", "--data-dir", dir.path(), "--content",
                                               THROTTLE_SOURCE_DIR "/content", "--levels", "1", "--chase", "0"},
                                              status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("on the save in " + dir.path()), std::string::npos) << out;
    services_impl::Log log;
    auto s = SqlitePrefs::open(dir.path(), log);
    // The first level's reward on top of what the save held, not a new player's start.
    EXPECT_GT(s->getInt(Keys::coins), 3650) << out;
}

}  // namespace
