// Process-wide state of the rules, which a relaunch resets.
//
// Singletons and statics of the game's rules register how to reset
// themselves, so that a test can quit and relaunch the app in-process over
// the same save store and find them as a new process would.
#pragma once

#include <functional>

class ProcessState {
public:
    static void onReset(std::function<void()> reset);
    static void resetAll();
};

// At namespace scope in a .cpp: THROTTLE_ON_RESET(GameController) { GameController::instance = nullptr; }
#define THROTTLE_ON_RESET(NAME)                                           \
    static void throttle_reset_##NAME();                                  \
    [[maybe_unused]] static const bool throttle_reset_registered_##NAME = \
        (ProcessState::onReset(&throttle_reset_##NAME), true);            \
    static void throttle_reset_##NAME()
