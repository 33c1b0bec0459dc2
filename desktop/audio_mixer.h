// The game's own mix, with no device: music tracks that cross-fade and loop
// back past their intro, one-shots, and looping voices whose pitch and
// volume glide, summed in float with headroom and brought under full scale
// by a look-ahead limiter. SdlAudio feeds it decoded clips and hands its
// output to the sound device; tests run it faster than real time.
//
// The game thread calls everything but render(); the audio thread calls
// render(). One lock guards the state, held for a call or one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace desktop {

struct AudioClip {
    std::vector<std::int16_t> pcm;  // interleaved stereo at the mixer's rate
    std::size_t loopStart = 0;      // music: the frame the loop goes back to after the last
    std::size_t frames() const { return pcm.size() / 2; }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioMixer {
public:
    explicit AudioMixer(int rate);

    // Seconds a track takes to come in over the one it replaces, and to go out when stopped.
    static constexpr float kCrossFade = 1.5f, kFadeOut = 0.8f;
    // Every source is scaled by this before the sum (the mix's headroom) ...
    static constexpr float kHeadroom = 0.7f;
    // ... and the limiter keeps the sum's peaks at or under this.
    static constexpr float kCeiling = 0.891f;  // -1 dBFS
    static constexpr int kMaxOneShots = 32;
    static constexpr int kLoopVoices = 8;

    // Master volume (music and effects) and the effects' volume, 0..1.
    void setVolume(float v);
    void setSfxVolume(float v);
    // Paused: the mix fades to silence over a buffer and every source holds its place.
    void setPaused(bool p);

    // Brings this track in over whatever plays, which fades out; a track
    // fading out is brought back where it is rather than started again.
    void playMusic(const ClipPtr& clip);
    // Fades the music out.
    void stopMusic();
    // A clip once, at gain times the effects' volume; over the cap the oldest one stops.
    void playOneShot(const ClipPtr& clip, float gain);
    // A looping voice, silent until setLoop: its id (above 0), or 0 when none is free.
    int startLoop(const ClipPtr& clip);
    void setLoop(int id, float volume, float pitch);
    void stopLoop(int id);

    // Writes `frames` frames of interleaved stereo.
    void render(std::int16_t* out, int frames);

    struct Meter {
        float peak = 0;             // the largest output sample, 0..1 of full scale
        std::uint64_t clamped = 0;  // samples the last-resort clamp had to catch (the limiter failed)
        float minGain = 1;          // the deepest the limiter went
        float musicLevel = 0;       // the music's RMS in the last buffer, before the limiter
        std::uint64_t frames = 0;   // frames rendered
    };
    Meter meter() const;
    void resetMeter();
    int rate() const { return rate_; }

private:
    struct Track {
        ClipPtr clip;
        std::size_t pos = 0;
        float fade = 0;    // 0..1 along its fade; the gain is sin(fade * pi / 2)
        float target = 1;  // where the fade goes
        float seconds = kCrossFade;
    };
    struct Shot {
        ClipPtr clip;
        std::size_t pos = 0;
        float gain = 1;
    };
    struct Voice {
        ClipPtr clip;
        double pos = 0;
        float gain = 0, rate = 1;     // what the last buffer ended on
        float volume = 0, pitch = 1;  // what the game asked for
        bool inUse = false, stopping = false;
        unsigned generation = 0;
    };
    Voice* voice(int id);
    void mixMusic(float* bus, int frames);
    void mixShots(float* bus, int frames);
    void mixVoices(float* bus, int frames);
    void limit(const float* bus, std::int16_t* out, int frames);

    mutable std::mutex lock_;
    const int rate_;
    float volume_ = 1, sfx_ = 1, appliedVolume_ = 1;
    bool paused_ = false;
    std::vector<Track> tracks_;
    std::vector<Shot> shots_;
    Voice voices_[kLoopVoices];
    std::vector<float> bus_;
    // The limiter: a delay line as long as its look-ahead, the gains each
    // incoming frame needs, their running minimum and its moving average.
    int lookahead_;
    std::vector<float> delay_;
    std::vector<float> need_;
    std::vector<float> held_;
    std::size_t at_ = 0;
    double heldSum_;
    float release_ = 1;
    Meter meter_;
};

// From the headers at the start of an Ogg Vorbis file: its sample rate and
// the "LOOPSTART" comment (the frame its music loops back to); zeros for
// what is missing or not sound.
struct OggInfo {
    int rate = 0;
    std::size_t loopStart = 0;
};
OggInfo oggInfo(const std::uint8_t* data, std::size_t size);

}  // namespace desktop
