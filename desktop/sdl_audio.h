// Sound through SDL_mixer: music objects loop while shown, clicks play over
// them, and looping voices (engines, tyres) are resampled on their own
// channels so that their pitch follows the game continuously.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/audio_out.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace desktop {

class SdlAudio final : public AudioOut {
public:
    // Clips are content/sounds/<name>.wav; a missing device leaves the game silent, never stopped.
    explicit SdlAudio(std::string soundDir);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    float volume() const override { return volume_; }
    void setVolume(float v) override;
    bool paused() const override { return paused_; }
    void setPaused(bool p) override;
    void playOneShot(std::string_view clip, float volumeScale = 1.0f) override;
    void playMusic(std::string_view clip) override;
    std::string currentMusic() const override { return musicName_; }
    float sfxVolume() const override { return sfx_; }
    void setSfxVolume(float v) override;
    int startLoop(std::string_view clip) override;
    void setLoop(int voice, float volume, float pitch) override;
    void stopLoop(int voice) override;
    bool ready() const { return open_; }

    // Channels kept for looping voices; one-shots never take them.
    static constexpr int kLoopChannels = 8;
    struct Voice;

private:
    Mix_Chunk* chunk(const std::string& name);
    Voice* voice(int id);
    std::string dir_;
    bool subsystem_ = false;  // SDL's audio subsystem was started here
    bool open_ = false;
    bool stereo16_ = false;  // the device format the resampler writes
    float volume_ = 1.0f;
    float sfx_ = 1.0f;
    bool paused_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
    std::string musicName_;
    std::array<std::unique_ptr<Voice>, kLoopChannels> voices_;
};

// One looping voice on a reserved channel. The channel plays its clip on
// loop only to keep SDL_mixer calling the effect; the effect writes the
// output itself, reading the clip at the voice's pitch with linear
// interpolation. Volume and pitch glide from the last buffer's values to
// the new ones across each buffer, so a change never clicks.
struct SdlAudio::Voice {
    // Written by the main thread while the channel is halted.
    const std::int16_t* pcm = nullptr;  // interleaved stereo
    std::size_t frames = 0;
    unsigned generation = 0;
    bool inUse = false;
    // Asked for by the main thread at any time.
    std::atomic<float> volume{0}, pitch{1}, sfx{1};
    std::atomic<bool> stopping{false};
    // The audio thread's own.
    double pos = 0;
    float gain = 0, rate = 1;
    std::atomic<bool> silent{true};
};

}  // namespace desktop
