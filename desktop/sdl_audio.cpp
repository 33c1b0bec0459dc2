#include "desktop/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace desktop {

namespace {

constexpr int kRate = 44100;

void mixInto(void* udata, Uint8* stream, int len) {
    static_cast<AudioMixer*>(udata)->render(reinterpret_cast<std::int16_t*>(stream), len / 4);
}

// The first bytes of a file: enough for an Ogg file's headers.
std::vector<std::uint8_t> head(const std::string& path, std::size_t most) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(most);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(most));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

bool exists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

}  // namespace

SdlAudio::SdlAudio(std::string soundDir, Output output) : dir_(std::move(soundDir)) {
    const char* trace = std::getenv("THROTTLE_SOUND_TRACE");
    trace_ = trace && *trace && *trace != '0';
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "throttle: no sound device (%s); playing silently\n", SDL_GetError());
        return;
    }
    subsystem_ = true;
    Mix_Init(MIX_INIT_OGG);
    // 16-bit stereo exactly: SDL converts for a device that wants otherwise, and the mixer writes just that.
    open_ = Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0;
    if (!open_) {
        std::fprintf(stderr, "throttle: sound could not start (%s); playing silently\n", Mix_GetError());
        return;
    }
    int freq = kRate, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    mixer_ = std::make_unique<AudioMixer>(freq);
    if (output == Output::Device) {
        Mix_HookMusic(&mixInto, mixer_.get());
        hooked_ = true;
    }
}

SdlAudio::~SdlAudio() {
    if (hooked_) Mix_HookMusic(nullptr, nullptr);  // takes the audio lock: no buffer is being mixed after it
    mixer_.reset();
    clips_.clear();
    if (open_) Mix_CloseAudio();
    if (subsystem_) Mix_Quit();
    // The window's subsystems may still be up (or already gone): only the last one out ends SDL.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (subsystem_ && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

ClipPtr SdlAudio::clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    ClipPtr& slot = clips_[name];
    // Names come from content; one that could leave the sound folder is no clip.
    if (!open_ || name.empty() || name.find_first_of("/\\") != std::string::npos ||
        name.find("..") != std::string::npos)
        return slot;
    const std::string ogg = dir_ + "/" + name + ".ogg", wav = dir_ + "/" + name + ".wav";
    const bool isOgg = exists(ogg);
    const std::string& path = isOgg ? ogg : wav;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
        std::fprintf(stderr, "throttle: sound %s could not be read (%s)\n", name.c_str(), Mix_GetError());
        return slot;
    }
    auto decoded = std::make_shared<AudioClip>();
    decoded->pcm.assign(reinterpret_cast<const std::int16_t*>(c->abuf),
                        reinterpret_cast<const std::int16_t*>(c->abuf) + c->alen / 4 * 2);
    Mix_FreeChunk(c);
    if (isOgg) {
        const std::vector<std::uint8_t> bytes = head(path, 64 * 1024);
        const OggInfo info = oggInfo(bytes.data(), bytes.size());
        // The loop point is counted at the file's rate; the clip is at the device's.
        if (info.rate > 0 && info.loopStart > 0)
            decoded->loopStart =
                static_cast<std::size_t>(static_cast<double>(info.loopStart) * mixer_->rate() / info.rate);
        if (decoded->loopStart >= decoded->frames()) decoded->loopStart = 0;
    }
    slot = std::move(decoded);
    return slot;
}

void SdlAudio::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (mixer_) mixer_->setVolume(volume_);
}

void SdlAudio::setSfxVolume(float v) {
    sfx_ = std::clamp(v, 0.0f, 1.0f);
    if (mixer_) mixer_->setSfxVolume(sfx_);
}

void SdlAudio::setPaused(bool p) {
    paused_ = p;
    if (mixer_) mixer_->setPaused(p);
}

void SdlAudio::playOneShot(std::string_view name, float volumeScale) {
    if (paused_ || !mixer_) return;
    ClipPtr c = clip(std::string(name));
    if (!c) return;
    mixer_->playOneShot(c, std::clamp(volumeScale, 0.0f, 1.0f));
    // Where each sound starts in the mixed output, to find it in a recording made with SDL's disk driver.
    if (trace_)
        std::fprintf(stderr, "throttle: sound %.*s at %.3f s\n", static_cast<int>(name.size()), name.data(),
                     static_cast<double>(mixer_->meter().frames) / mixer_->rate());
}

void SdlAudio::playMusic(std::string_view name) {
    std::string wanted(name);
    if (wanted == musicName_) return;
    musicName_ = wanted;
    if (!mixer_) return;
    // Stopping and starting in one frame (a screen handing over) makes a cross-fade.
    if (ClipPtr c = wanted.empty() ? nullptr : clip(wanted))
        mixer_->playMusic(c);
    else
        mixer_->stopMusic();
}

int SdlAudio::startLoop(std::string_view name) {
    if (!mixer_) return 0;
    ClipPtr c = clip(std::string(name));
    return c ? mixer_->startLoop(c) : 0;
}

void SdlAudio::setLoop(int id, float volume, float pitch) {
    if (mixer_) mixer_->setLoop(id, volume, pitch);
}

void SdlAudio::stopLoop(int id) {
    if (mixer_) mixer_->stopLoop(id);
}

}  // namespace desktop
