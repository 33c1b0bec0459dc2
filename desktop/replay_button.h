// The Level Complete panel's REPLAY button, in the window: the drive that
// just ended is watched again (`throttle replay FILE --return-at-end`, a
// process of its own over a store of its own, so nothing of the player's
// save is read or written and no ad shows), and the game comes back on the
// panel it left. The rules know nothing of it: the host finds the button by
// its path in the Gameplay screen and listens to it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/lifetime.h"

class Button;

namespace tools {
class DriveRecorder;
class HeadlessHost;
}  // namespace tools

namespace desktop {

class SdlAudio;

class ReplayButton {
public:
    // Where the content puts the button.
    static constexpr const char* kPath = "Canvas/LevelComplete/Box/Replay";

    ReplayButton(tools::HeadlessHost& host, const tools::DriveRecorder& recorder, std::string content, SdlAudio* audio);
    // Once a frame, after the game's frame: binds the button of a newly loaded
    // screen and, after a press, plays the last drive kept and returns.
    void frame();

private:
    void watch(const std::string& file);

    tools::HeadlessHost& host_;
    const tools::DriveRecorder& recorder_;
    std::string content_;
    SdlAudio* audio_;
    std::uint64_t loadsSeen_ = ~0ull;
    Ref<Button> bound_;
    bool pressed_ = false;
};

}  // namespace desktop
