#include "desktop/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>

namespace desktop {

SdlAudio::SdlAudio(std::string soundDir) : dir_(std::move(soundDir)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "throttle: no sound device (%s); playing silently\n", SDL_GetError());
        return;
    }
    open_ = Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) == 0;
    if (!open_) std::fprintf(stderr, "throttle: sound could not start (%s); playing silently\n", Mix_GetError());
    if (open_) Mix_AllocateChannels(16);
}

SdlAudio::~SdlAudio() {
    if (music_) Mix_FreeMusic(music_);
    for (auto& [n, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    if (open_) Mix_CloseAudio();
}

Mix_Chunk* SdlAudio::chunk(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = open_ ? Mix_LoadWAV((dir_ + "/" + name + ".wav").c_str()) : nullptr;
    chunks_[name] = c;
    return c;
}

void SdlAudio::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (!open_) return;
    Mix_Volume(-1, static_cast<int>(volume_ * MIX_MAX_VOLUME));
    Mix_VolumeMusic(static_cast<int>(volume_ * MIX_MAX_VOLUME));
}

void SdlAudio::setPaused(bool p) {
    paused_ = p;
    if (!open_) return;
    if (p) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void SdlAudio::playOneShot(std::string_view clip, float volumeScale) {
    if (paused_) return;
    if (Mix_Chunk* c = chunk(std::string(clip))) {
        int ch = Mix_PlayChannel(-1, c, 0);
        if (ch >= 0) Mix_Volume(ch, static_cast<int>(std::clamp(volume_ * volumeScale, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
}

void SdlAudio::playMusic(std::string_view clip) {
    std::string name(clip);
    if (name == musicName_) return;
    musicName_ = name;
    if (!open_) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    if (name.empty()) return;
    music_ = Mix_LoadMUS((dir_ + "/" + name + ".wav").c_str());
    if (music_) {
        Mix_VolumeMusic(static_cast<int>(volume_ * MIX_MAX_VOLUME));
        Mix_PlayMusic(music_, -1);
    }
}

}  // namespace desktop
