// Drives recorded and played back on a host. The recorder follows every
// visit of the gameplay screen (a takedown, a chase or a free drive): the
// save values the drive depends on, each frame's time, each button pressed
// between frames, what the player's vehicle was told at every physics step
// and where the cars went, and the end state at the outcome. Playing back
// loads the same level over a fresh in-memory store and feeds those inputs
// to the vehicle, so it must end exactly where the drive ended.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "replay/replay_file.h"

namespace tools {

class HeadlessHost;

class DriveRecorder {
public:
    enum class Keep {
        EveryDrive,  // each drive as <level>.replay in the folder (a retry adds _2, _3...): the autoplay's --record
        BestAndLast  // a data folder's replays/: each level's best and the last drives (replay::ReplayStore)
    };
    DriveRecorder(HeadlessHost& host, std::string contentDir, std::string folder, Keep keep);
    ~DriveRecorder();
    DriveRecorder(const DriveRecorder&) = delete;
    DriveRecorder& operator=(const DriveRecorder&) = delete;

    // The files written so far, and the errors met writing them.
    const std::vector<std::string>& written() const { return written_; }
    const std::vector<std::string>& errors() const { return errors_; }
    // The drive being recorded now, if any (a bench reads its size).
    const replay::Replay* current() const;

private:
    struct State;
    std::unique_ptr<State> s_;
    std::vector<std::string> written_, errors_;
};

struct PlaybackResult {
    bool loaded = false;    // the level and vehicle could be set up; else `error` says why
    bool matched = false;   // outcome, time, coins and every final pose are the recorded ones, bit for bit
    std::string error;      // why it could not be played
    std::string report;     // what differs, the first step a car left its path
    replay::Replay played;  // the end state the playback reached, in `played.header`
};

// Plays `r` headless over a fresh in-memory store and compares its end with the recorded one.
PlaybackResult verifyReplay(const replay::Replay& r, const std::string& contentDir);

// Checks that `r` can be played over this content (its level's version, its
// vehicle); the message names what stops it, empty when it can be played.
std::string playableProblem(const replay::Replay& r, const std::string& contentDir);

// Sets `host` up for playback of `r`: its store holds the drive's start
// values and the gameplay screen is loaded with the level; then each
// `step(frame)` presses and plays the next recorded frame. For the window,
// which draws the frames as they go, and for verifyReplay.
class Playback {
public:
    Playback(HeadlessHost& host, const replay::Replay& r);
    ~Playback();
    // False, with `error`, when the level cannot be loaded or the vehicle is missing.
    bool start(std::string& error);
    // Plays the next recorded frame; false once every frame was played.
    bool next();
    bool done() const;
    std::size_t frame() const;
    // Physics steps played so far.
    std::size_t steps() const;
    // The first step at which a car was away from its recorded path, empty while none was.
    const std::string& strayed() const;
    // The end state reached so far.
    replay::Header endState() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The window host plugs in here when it is built in: it plays `r` in a
// window and returns the exit code, or -1 when no window can be opened.
// `args` are the options left after the file (window size, camera, speed, a screenshot).
using WindowReplay = int (*)(const replay::Replay& r, const std::string& contentDir,
                             const std::vector<std::string>& args);
bool registerWindowReplay(WindowReplay play);
WindowReplay windowReplay();

}  // namespace tools
