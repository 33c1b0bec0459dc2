// Sound through SDL: SDL_mixer opens the device and decodes the clips
// (content/sounds/<name>.ogg or .wav), and the game's own AudioMixer makes
// every sample the device plays, through SDL_mixer's music hook: music
// that cross-fades between screens and loops past its intro, one-shots,
// and looping voices (engines, tyres) whose pitch follows the game, summed
// with headroom under a limiter so that nothing clips.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "desktop/audio_mixer.h"
#include "platform/audio_out.h"

namespace desktop {

class SdlAudio final : public AudioOut {
public:
    enum class Output {
        Device,   // the mixer plays through the sound device
        Offline,  // the device is opened only to decode; render() is called by its owner (tests)
    };
    // A missing device leaves the game silent, never stopped.
    explicit SdlAudio(std::string soundDir, Output output = Output::Device);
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
    bool ready() const { return mixer_ != nullptr; }
    // The mix (null when there is no device); Offline owners call its render().
    AudioMixer* mixer() { return mixer_.get(); }
    // A clip decoded at the device's rate, cached; null when it cannot be read.
    ClipPtr clip(const std::string& name);

private:
    std::string dir_;
    bool subsystem_ = false;  // SDL's audio subsystem was started here
    bool open_ = false;
    bool hooked_ = false;
    float volume_ = 1.0f;
    float sfx_ = 1.0f;
    bool paused_ = false;
    bool trace_ = false;  // THROTTLE_SOUND_TRACE: print where each one-shot starts
    std::unique_ptr<AudioMixer> mixer_;
    std::map<std::string, ClipPtr> clips_;
    std::string musicName_;
};

}  // namespace desktop
