// Performance goals: each measures side by side in one run and prints
//   goal NAME: measured X, target Y, met        (or missed)
//
//   THROTTLE_GOAL(store_frame_cost) {
//       double ratio = naive / ours;
//       reportGoal("store frame cost", fmt(ratio) + "x cheaper than naive", ">= 500x", ratio >= 500);
//   }
#pragma once

#include <functional>
#include <string>

bool registerGoal(const std::string& name, std::function<void()> run);
void reportGoal(const std::string& name, const std::string& measured, const std::string& target, bool met);
// "%.3g" style numbers for goal lines.
std::string fmt(double v, int precision = 3);

#define THROTTLE_GOAL(ID)                                                                 \
    static void throttle_goal_##ID();                                                     \
    [[maybe_unused]] static const bool throttle_goal_registered_##ID =                    \
        registerGoal(#ID, &throttle_goal_##ID);                                           \
    static void throttle_goal_##ID()
