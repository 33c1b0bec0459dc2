// Performance goals: each measures side by side in one run and prints
//   goal ID: measured X, target Y, met        (or missed)
//
//   THROTTLE_GOAL(store_vs_wal) {
//       double ratio = theirs / ours;
//       bool same = ...;  // both sides did the same work and succeeded
//       reportGoal("store_vs_wal", fmt(ratio) + "x" + (same ? "" : " (the sides differ)"), ">= 100x",
//                  same && ratio >= 100);
//   }
//
// A line is only "met" when both sides did the same work and succeeded;
// the measured text then says why it was missed.
#pragma once

#include <chrono>
#include <functional>
#include <string>

bool registerGoal(const std::string& name, std::function<void()> run);
void reportGoal(const std::string& name, const std::string& measured, const std::string& target, bool met);
// "%.3g" style numbers for goal lines.
std::string fmt(double v, int precision = 3);

namespace bench {
// Keeps the compiler from dropping work whose result nothing reads.
template <class T>
inline void keep(T const& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

// Wall seconds that f takes.
template <class F>
double secondsOf(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace bench

#define THROTTLE_GOAL(ID)                                                                                      \
    static void throttle_goal_##ID();                                                                          \
    [[maybe_unused]] static const bool throttle_goal_registered_##ID = registerGoal(#ID, &throttle_goal_##ID); \
    static void throttle_goal_##ID()
