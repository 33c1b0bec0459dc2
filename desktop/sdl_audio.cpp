/*
 * Plays music, one-shot clips and pitched loops through one SDL_mixer device. Clips load on first
 * use and stay cached until destruction, which lets a loop's voice point straight into its chunk's
 * samples. startLoop binds a voice to a reserved channel and returns an id; setLoop and stopLoop
 * only store targets in that voice, and resample, called by the mixer, glides towards them buffer
 * by buffer. The mixer's channel volume carries a loop's master volume, while resample applies its
 * own and the effects volume.
 */
#include "desktop/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

namespace desktop {

namespace {

// Overwrites the mixer's buffer instead of altering it. len is in bytes and a 16-bit stereo frame
// takes 4, so 4096 bytes are 1024 frames.
void resample(int, void* stream, int len, void* udata) {
    auto* v = static_cast<SdlAudio::Voice*>(udata);
    auto* out = static_cast<Sint16*>(stream);
    const int n = len / 4;
    if (!v->pcm || v->frames < 2 || n <= 0) {
        std::fill(out, out + len / 2, Sint16{0});
        return;
    }
    const float targetGain = v->stopping ? 0.0f : v->volume.load() * v->sfx.load();
    const float targetRate = std::clamp(v->pitch.load(), 0.05f, 8.0f);
    const float g0 = v->gain, r0 = v->rate;
    const double frames = static_cast<double>(v->frames);
    double pos = v->pos;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i + 1) / static_cast<float>(n);
        // Counting from i + 1 lands the last frame on the target, where the next buffer starts: a
        // gain going from 0 to 1 over 4 frames runs 0.25, 0.5, 0.75, 1.
        const float g = g0 + (targetGain - g0) * t;
        const float r = r0 + (targetRate - r0) * t;
        const auto i0 = static_cast<std::size_t>(pos);
        // The clip's last frame is interpolated towards frame 0, so the loop point has no gap.
        const std::size_t i1 = i0 + 1 < v->frames ? i0 + 1 : 0;
        const float frac = static_cast<float>(pos - static_cast<double>(i0));
        for (int ch = 0; ch < 2; ++ch) {
            const float a = v->pcm[i0 * 2 + static_cast<std::size_t>(ch)];
            const float b = v->pcm[i1 * 2 + static_cast<std::size_t>(ch)];
            const float s = (a + (b - a) * frac) * g;
            out[i * 2 + ch] = static_cast<Sint16>(std::clamp(s, -32768.0f, 32767.0f));
        }
        pos += r;
        while (pos >= frames) pos -= frames;
    }
    v->pos = pos;
    v->gain = targetGain;
    v->rate = targetRate;
    // Set only after a whole buffer has ramped to zero, so startLoop can then take a stopped
    // voice's channel without a click.
    v->silent = targetGain == 0.0f;
}

}  // namespace

SdlAudio::SdlAudio(std::string soundDir) : dir_(std::move(soundDir)) {
    // Made before the early returns, because setSfxVolume and voice dereference them even with no
    // device.
    for (auto& v : voices_) v = std::make_unique<Voice>();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "throttle: no sound device (%s); playing silently\n", SDL_GetError());
        return;
    }
    subsystem_ = true;
    open_ = Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) == 0;
    if (!open_) {
        std::fprintf(stderr, "throttle: sound could not start (%s); playing silently\n", Mix_GetError());
        return;
    }
    // 24 channels, of which the first 8 are reserved, so a one-shot asking for channel -1 gets one
    // of the other 16.
    Mix_AllocateChannels(16 + kLoopChannels);
    Mix_ReserveChannels(kLoopChannels);
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels)) stereo16_ = format == AUDIO_S16SYS && channels == 2;
    if (!stereo16_) std::fprintf(stderr, "throttle: the sound device is not 16-bit stereo; engines stay silent\n");
}

SdlAudio::~SdlAudio() {
    // Playback stops before the chunks are freed, because resample reads their samples on the
    // audio thread.
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    if (music_) Mix_FreeMusic(music_);
    for (auto& [n, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    if (open_) Mix_CloseAudio();
    // The window's subsystems may still be up (or already gone): only the last one out ends SDL.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (subsystem_ && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

Mix_Chunk* SdlAudio::chunk(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = open_ ? Mix_LoadWAV((dir_ + "/" + name + ".wav").c_str()) : nullptr;
    // A failed load is cached as null too, so a missing clip is tried on disk once.
    chunks_[name] = c;
    return c;
}

void SdlAudio::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (!open_) return;
    Mix_Volume(-1, static_cast<int>(volume_ * MIX_MAX_VOLUME));
    Mix_VolumeMusic(static_cast<int>(volume_ * MIX_MAX_VOLUME));
}

void SdlAudio::setSfxVolume(float v) {
    sfx_ = std::clamp(v, 0.0f, 1.0f);
    for (auto& voice : voices_) voice->sfx = sfx_;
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
        if (ch >= 0)
            Mix_Volume(ch, static_cast<int>(std::clamp(volume_ * sfx_ * volumeScale, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
}

void SdlAudio::playMusic(std::string_view clip) {
    std::string name(clip);
    // Asking for the track already named leaves it running rather than restarting it; an empty
    // name stops the music.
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

int SdlAudio::startLoop(std::string_view clip) {
    if (!open_ || !stereo16_) return 0;
    Mix_Chunk* c = chunk(std::string(clip));
    if (!c || c->alen < 8) return 0;
    // A free channel, one that has faded out first, so reuse never cuts a sound.
    int pick = -1;
    for (int ch = 0; ch < kLoopChannels && pick < 0; ++ch)
        if (!voices_[static_cast<std::size_t>(ch)]->inUse && voices_[static_cast<std::size_t>(ch)]->silent) pick = ch;
    for (int ch = 0; ch < kLoopChannels && pick < 0; ++ch)
        if (!voices_[static_cast<std::size_t>(ch)]->inUse) pick = ch;
    if (pick < 0) return 0;
    Voice& v = *voices_[static_cast<std::size_t>(pick)];
    Mix_HaltChannel(pick);  // takes the audio lock and drops the old effect
    v.pcm = reinterpret_cast<const Sint16*>(c->abuf);
    v.frames = c->alen / 4;
    v.pos = 0;
    v.gain = 0;
    v.rate = 1;
    v.volume = 0;
    v.pitch = 1;
    v.sfx = sfx_;
    v.stopping = false;
    v.silent = true;
    v.inUse = true;
    ++v.generation;
    // Registered before playing, so the first buffer already goes through resample and the raw
    // clip is not heard.
    Mix_RegisterEffect(pick, &resample, nullptr, &v);
    if (Mix_PlayChannel(pick, c, -1) < 0) {
        Mix_UnregisterAllEffects(pick);
        v.inUse = false;
        return 0;
    }
    Mix_Volume(pick, static_cast<int>(volume_ * MIX_MAX_VOLUME));
    if (paused_) Mix_Pause(pick);
    // The id packs channel and generation: channel 2 at generation 3 gives 1 + 2 + 24 = 27, which
    // voice undoes as 26 % 8 = 2 and 26 / 8 = 3. Ids start at 1, leaving 0 for failure.
    return 1 + pick + kLoopChannels * static_cast<int>(v.generation % 1000000u);
}

SdlAudio::Voice* SdlAudio::voice(int id) {
    if (id < 1) return nullptr;
    const int ch = (id - 1) % kLoopChannels;
    Voice& v = *voices_[static_cast<std::size_t>(ch)];
    // An id kept after its voice was stopped or its channel reused no longer matches, so late
    // setLoop and stopLoop calls do nothing.
    if (!v.inUse || static_cast<int>(v.generation % 1000000u) != (id - 1) / kLoopChannels) return nullptr;
    return &v;
}

void SdlAudio::setLoop(int id, float volume, float pitch) {
    if (Voice* v = voice(id)) {
        v->volume = std::clamp(volume, 0.0f, 1.0f);
        v->pitch = pitch;
    }
}

void SdlAudio::stopLoop(int id) {
    // The effect fades it to silence; the channel is halted when it is next needed.
    if (Voice* v = voice(id)) {
        v->stopping = true;
        v->inUse = false;
    }
}

}  // namespace desktop
