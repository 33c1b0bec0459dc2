// The benchmark executable: Google Benchmark cases, then every goal.
//   throttle_bench            benchmarks and goals
//   throttle_bench --goals    goals only (make bench)
//   throttle_bench --goal ID  one goal
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/goal.h"

namespace {
std::vector<std::pair<std::string, std::function<void()>>>& goals() {
    static std::vector<std::pair<std::string, std::function<void()>>> g;
    return g;
}
int missed = 0;
}  // namespace

bool registerGoal(const std::string& name, std::function<void()> run) {
    goals().emplace_back(name, std::move(run));
    return true;
}

void reportGoal(const std::string& name, const std::string& measured, const std::string& target, bool met) {
    if (!met) ++missed;
    std::printf("goal %s: measured %s, target %s, %s\n", name.c_str(), measured.c_str(), target.c_str(),
                met ? "met" : "missed");
    std::fflush(stdout);
}

std::string fmt(double v, int precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    return buf;
}

int main(int argc, char** argv) {
    bool goalsOnly = false;
    std::string only;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--goals"))
            goalsOnly = true;
        else if (!std::strcmp(argv[i], "--goal") && i + 1 < argc)
            only = argv[++i], goalsOnly = true;
        else
            rest.push_back(argv[i]);
    }
    if (!goalsOnly) {
        int n = static_cast<int>(rest.size());
        benchmark::Initialize(&n, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    for (auto& [name, run] : goals())
        if (only.empty() || only == name) run();
    return 0;
}
