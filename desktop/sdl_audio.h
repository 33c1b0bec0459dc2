// Sound through SDL_mixer: music objects loop while shown, clicks play over them.
#pragma once

#include <map>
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

    float volume() const override { return volume_; }
    void setVolume(float v) override;
    bool paused() const override { return paused_; }
    void setPaused(bool p) override;
    void playOneShot(std::string_view clip, float volumeScale = 1.0f) override;
    void playMusic(std::string_view clip) override;
    std::string currentMusic() const override { return musicName_; }
    bool ready() const { return open_; }

private:
    Mix_Chunk* chunk(const std::string& name);
    std::string dir_;
    bool open_ = false;
    float volume_ = 1.0f;
    bool paused_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
    std::string musicName_;
};

}  // namespace desktop
