// A recorded drive: what the player's vehicle was told at every fixed
// physics step, with the frames and presses around it, and the state the
// drive ended in. The physics is deterministic, so playing the inputs back
// over the same level must end exactly there: a replay can be checked, not
// only watched. docs/replays.md describes the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

// The format this build writes; a file of a later version is refused.
constexpr std::uint32_t kFormatVersion = 1;
// A car's position is kept every this many steps, so a replay that strays
// can say where it first left its recorded path.
constexpr std::uint32_t kPathEvery = 10;
constexpr std::size_t kPathFloats = 7;

// What one step's driving asked of the vehicle, after the control scheme.
struct DriverInput {
    float throttle = 0;  // 0..1
    float brake = 0;     // 0..1 (reverses once stopped)
    float steer = 0;     // -1 left .. 1 right
    bool handbrake = false;
    bool operator==(const DriverInput&) const = default;
};

struct Pose {
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};  // quaternion x y z w
    bool operator==(const Pose&) const = default;
};

// A value of the save store as the drive found it at its start.
struct StartValue {
    enum class Kind { Int, Float, Text } kind = Kind::Int;
    std::string key;
    int i = 0;
    float f = 0;
    std::string text;
    bool operator==(const StartValue&) const = default;
};

enum class Outcome { Completed, Failed, Quit };
std::string_view outcomeName(Outcome o);

struct Header {
    std::uint32_t version = kFormatVersion;
    std::string level;      // "takedown 4", "chase 2", "free drive"
    int mode = 0;           // 1 takedown, 2 chase, 3 free drive
    int number = 0;         // from 1; 0 for a free drive
    std::string levelFile;  // "levels/takedown_04.json"; empty for a free drive
    std::string levelHash;  // the level's identity (levelIdentity), 16 hex digits
    int vehicle = 0;        // the garage index of the car driven
    std::string vehicleName;
    int paint = 0, tyres = 0, spoiler = 0, decal = 0;  // the fitted upgrades, as stored
    std::vector<StartValue> start;                     // the save store's values the drive depends on
    double stepRemainder = 0;  // the scaled time no fixed step had taken yet as the level's first frame began
    // The end state.
    Outcome outcome = Outcome::Quit;
    double seconds = 0;             // real time from the level's first frame to its outcome
    int coins = 0;                  // the change of the coin balance over the drive (reward, less refills bought)
    std::vector<std::string> cars;  // the cars' object paths, the player's first
    std::vector<Pose> finalPoses;   // one per car, at the outcome
    bool operator==(const Header&) const = default;
};

// A button pressed before frame `frame` (counted from the level's first frame).
struct Press {
    std::uint32_t frame = 0;
    std::string path;
    bool operator==(const Press&) const = default;
};

struct Replay {
    Header header;
    std::vector<float> frames;       // the real time of each frame, seconds
    std::vector<DriverInput> steps;  // one per fixed physics step
    std::vector<Press> presses;      // in frame order
    // After every kPathEvery steps, each car's pose (position x y z, then
    // rotation x y z w: kPathFloats floats), cars in header order. A ghost
    // drives along it; a playback that strays is caught against it.
    std::vector<std::vector<float>> path;
    bool operator==(const Replay&) const = default;
};

std::string encode(const Replay& r);
// The CRC-32 (zlib's polynomial) that closes a file, of the bytes before it.
std::uint32_t checksum(std::string_view bytes);
// False, with `error` set to one sentence, when the bytes are not a whole
// replay of a version this build reads.
bool decode(std::string_view bytes, Replay& out, std::string& error);

bool readFile(const std::string& path, Replay& out, std::string& error);
// Written to a temporary file beside it and renamed over: never half a file.
bool writeFile(const std::string& path, const Replay& r, std::string& error);

}  // namespace replay
