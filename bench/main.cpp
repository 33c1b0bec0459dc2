// The goals executable (make bench):
//   throttle_bench               every goal
//   throttle_bench --goal ID     one goal (repeatable)
//   throttle_bench --list        the goal ids
// Exits 1 when a goal was missed.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/goal.h"

namespace {
// Built on the first call, so registerGoal can run during another source file's static
// initialisation, before this file's own globals are set up.
std::vector<std::pair<std::string, std::function<void()>>>& goals() {
    static std::vector<std::pair<std::string, std::function<void()>>> g;
    return g;
}
int missed = 0;
}  // namespace

// The constant result lets a call initialise a static variable. Names aren't checked for
// duplicates: two goals sharing one would both run.
bool registerGoal(const std::string& name, std::function<void()> run) {
    goals().emplace_back(name, std::move(run));
    return true;
}

// Counts misses per report, not per goal: physics_game_speed also reports physics_determinism, so
// one run can add two.
void reportGoal(const std::string& name, const std::string& measured, const std::string& target, bool met) {
    if (!met) ++missed;
    std::printf("goal %s: measured %s, target %s, %s\n", name.c_str(), measured.c_str(), target.c_str(),
                met ? "met" : "missed");
    std::fflush(stdout);
}

// Precision means significant digits, not decimals: with 3, 0.8534 gives 0.853 and 1234.5 gives
// 1.23e+03.
std::string fmt(double v, int precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    return buf;
}

int main(int argc, char** argv) {
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        // A trailing --goal without an ID fails this test and ends at the usage message.
        if (!std::strcmp(argv[i], "--goal") && i + 1 < argc) {
            only.emplace_back(argv[++i]);
        } else if (!std::strcmp(argv[i], "--list")) {
            for (auto& g : goals()) std::printf("%s\n", g.first.c_str());
            return 0;
        } else if (std::strcmp(argv[i], "--goals") != 0) {  // --goals: every goal, as before
            std::fprintf(stderr, "usage: throttle_bench [--goal ID]... [--list]\n");
            return 2;
        }
    }
    // Checks every ID before running anything, so a typo costs no bench time; 2 stays distinct
    // from a missed goal's 1.
    for (const std::string& id : only) {
        bool known = false;
        for (auto& g : goals()) known = known || g.first == id;
        if (!known) {
            std::fprintf(stderr, "throttle_bench: no goal %s (--list names them)\n", id.c_str());
            return 2;
        }
    }
    // Goals run in registration order, whatever the order of the --goal options, and a repeated ID
    // still runs its goal once.
    for (auto& [name, run] : goals()) {
        bool wanted = only.empty();
        for (const std::string& id : only) wanted = wanted || id == name;
        if (wanted) run();
    }
    return missed > 0 ? 1 : 0;
}
