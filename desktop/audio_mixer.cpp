/*
 * Turns decoded clips into 16-bit stereo one buffer at a time. The control calls only change
 * targets, flags and source lists under the lock, and render() moves the sound toward them on its
 * next buffer. There, music, one-shots and looping voices are added into one float bus, which the
 * limiter scales by the master volume, delays slightly and writes out. Source positions, fades and
 * the limiter's rings carry over between buffers, so consecutive buffers join without a step.
 * Separately, oggInfo scans a file's header bytes for its sample rate and music loop point.
 */
#include "desktop/audio_mixer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

namespace desktop {

namespace {

constexpr float kHalfPi = 1.5707963f;
// The limiter lets go over this many seconds (to 1/e of the way back).
constexpr float kRelease = 0.25f;

// Maps 16-bit samples to -1 up to just under 1. The frame is not range-checked, so callers keep it
// below frames().
float shotSample(const AudioClip& c, std::size_t frame, int ch) {
    return static_cast<float>(c.pcm[frame * 2 + static_cast<std::size_t>(ch)]) * (1.0f / 32768.0f);
}

}  // namespace

// At 48000 Hz the look-ahead is 68 frames. The gain rings start at 1 and heldSum_ at their length,
// so the first average is exactly 1. The rings are sized from lookahead_, which must therefore
// stay declared before them.
AudioMixer::AudioMixer(int rate)
    : rate_(std::max(8000, rate)),
      lookahead_(std::max(1, rate_ / 700)),  // about 1.4 ms
      delay_(static_cast<std::size_t>(lookahead_) * 2, 0.0f),
      need_(static_cast<std::size_t>(lookahead_), 1.0f),
      held_(static_cast<std::size_t>(lookahead_), 1.0f),
      heldSum_(lookahead_) {
    tracks_.reserve(4);
    // playOneShot drops a shot before adding one at the cap, so this list never reallocates.
    shots_.reserve(kMaxOneShots);
}

void AudioMixer::setVolume(float v) {
    std::lock_guard<std::mutex> g(lock_);
    volume_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioMixer::setSfxVolume(float v) {
    std::lock_guard<std::mutex> g(lock_);
    sfx_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioMixer::setPaused(bool p) {
    std::lock_guard<std::mutex> g(lock_);
    paused_ = p;
}

void AudioMixer::playMusic(const ClipPtr& clip) {
    // The stop happens before the lock is taken, because stopMusic takes the same non-recursive
    // mutex.
    if (!clip || clip->frames() == 0) return stopMusic();
    std::lock_guard<std::mutex> g(lock_);
    bool found = false;
    for (Track& t : tracks_) {
        // Only the first track with this clip is brought back; every other one is sent toward
        // silence.
        const bool same = t.clip == clip && !found;
        found = found || same;
        t.target = same ? 1.0f : 0.0f;
        t.seconds = kCrossFade;
    }
    if (!found) tracks_.push_back({clip, 0, 0.0f, 1.0f, kCrossFade});
}

void AudioMixer::stopMusic() {
    std::lock_guard<std::mutex> g(lock_);
    for (Track& t : tracks_) {
        t.target = 0;
        t.seconds = kFadeOut;
    }
}

void AudioMixer::playOneShot(const ClipPtr& clip, float gain) {
    if (!clip || clip->frames() == 0 || gain <= 0) return;
    std::lock_guard<std::mutex> g(lock_);
    // A shot asked for during a pause is dropped, not queued for the resume.
    if (paused_) return;
    // Shots are appended and removed in order, so the front is the oldest.
    if (static_cast<int>(shots_.size()) >= kMaxOneShots) shots_.erase(shots_.begin());
    // The effects' volume is fixed into the shot here. A later setSfxVolume changes looping voices
    // but not shots already playing.
    shots_.push_back({clip, 0, std::min(gain, 1.0f) * sfx_});
}

int AudioMixer::startLoop(const ClipPtr& clip) {
    if (!clip || clip->frames() < 2) return 0;
    std::lock_guard<std::mutex> g(lock_);
    // A free voice that has faded out first, so reuse never cuts a sound.
    int pick = -1;
    for (int i = 0; i < kLoopVoices && pick < 0; ++i)
        if (!voices_[i].inUse && (!voices_[i].clip || voices_[i].gain == 0.0f)) pick = i;
    // With no silent voice left, one still fading out is taken and its tail is cut.
    for (int i = 0; i < kLoopVoices && pick < 0; ++i)
        if (!voices_[i].inUse) pick = i;
    if (pick < 0) return 0;
    Voice& v = voices_[pick];
    // The count must survive the reset below, since it tells the slot's new user from its earlier
    // ones.
    const unsigned generation = v.generation + 1;
    v = Voice{};
    v.clip = clip;
    v.inUse = true;
    v.generation = generation;
    // The id packs slot and generation: slot 2 on its first use gives 1 + 2 + 8 * 1 = 11, and
    // voice() gets back (11 - 1) % 8 = 2 and (11 - 1) / 8 = 1.
    return 1 + pick + kLoopVoices * static_cast<int>(generation % 1000000u);
}

// Returns null for an id whose voice was stopped or whose slot was reused, so a stale id cannot
// alter another sound. The caller must hold the lock.
AudioMixer::Voice* AudioMixer::voice(int id) {
    if (id < 1) return nullptr;
    Voice& v = voices_[(id - 1) % kLoopVoices];
    if (!v.inUse || static_cast<int>(v.generation % 1000000u) != (id - 1) / kLoopVoices) return nullptr;
    return &v;
}

void AudioMixer::setLoop(int id, float volume, float pitch) {
    std::lock_guard<std::mutex> g(lock_);
    if (Voice* v = voice(id)) {
        // Clamping lets NaN through, and a NaN would spread into the bus and the play position, so
        // non-finite values become silence and normal pitch.
        v->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
        v->pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.05f, 8.0f) : 1.0f;
    }
}

void AudioMixer::stopLoop(int id) {
    std::lock_guard<std::mutex> g(lock_);
    // It fades to silence over its next buffer; the slot is free at once.
    if (Voice* v = voice(id)) {
        v->stopping = true;
        v->inUse = false;
    }
}

void AudioMixer::mixMusic(float* bus, int frames) {
    const float step = 1.0f / static_cast<float>(rate_);
    double energy = 0;
    for (Track& t : tracks_) {
        const AudioClip& c = *t.clip;
        const std::size_t n = c.frames();
        // A loop start at or past the end falls back to the first frame, which keeps the position
        // in range.
        const std::size_t back = c.loopStart < n ? c.loopStart : 0;
        const float rate = step / std::max(0.01f, t.seconds);
        for (int i = 0; i < frames; ++i) {
            if (t.fade < t.target)
                t.fade = std::min(t.target, t.fade + rate);
            else if (t.fade > t.target)
                t.fade = std::max(t.target, t.fade - rate);
            // The sine curve keeps the power of a cross-fade steady: halfway, both tracks have
            // gain 0.707 and their squares add up to 1.
            const float g = std::sin(t.fade * kHalfPi);
            const float l = shotSample(c, t.pos, 0) * g, r = shotSample(c, t.pos, 1) * g;
            bus[i * 2] += l;
            bus[i * 2 + 1] += r;
            if (++t.pos >= n) t.pos = back;
        }
    }
    // The bus holds nothing but music at this point, so this measures the music alone.
    for (int i = 0; i < frames * 2; ++i) energy += static_cast<double>(bus[i]) * bus[i];
    meter_.musicLevel = static_cast<float>(std::sqrt(energy / std::max(1, frames * 2)));
    // A track just brought in also has fade 0, so the target must be checked too.
    tracks_.erase(
        std::remove_if(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.target == 0 && t.fade <= 0; }),
        tracks_.end());
}

void AudioMixer::mixShots(float* bus, int frames) {
    for (Shot& s : shots_) {
        const AudioClip& c = *s.clip;
        const std::size_t n = c.frames();
        for (int i = 0; i < frames && s.pos < n; ++i, ++s.pos) {
            bus[i * 2] += shotSample(c, s.pos, 0) * s.gain;
            bus[i * 2 + 1] += shotSample(c, s.pos, 1) * s.gain;
        }
    }
    shots_.erase(std::remove_if(shots_.begin(), shots_.end(), [](const Shot& s) { return s.pos >= s.clip->frames(); }),
                 shots_.end());
}

void AudioMixer::mixVoices(float* bus, int frames) {
    for (Voice& v : voices_) {
        if (!v.clip) continue;
        const float targetGain = v.stopping ? 0.0f : v.volume * sfx_;
        const float targetRate = v.pitch;
        // A silent voice holds its position instead of advancing, and a stopped one releases its
        // clip.
        if (targetGain == 0.0f && v.gain == 0.0f) {
            if (v.stopping) v.clip.reset();
            continue;
        }
        // Volume and pitch glide from the last buffer's values to the new ones across this one, so a change never
        // clicks.
        const AudioClip& c = *v.clip;
        const double n = static_cast<double>(c.frames());
        const float g0 = v.gain, r0 = v.rate;
        double pos = v.pos;
        for (int i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i + 1) / static_cast<float>(frames);
            const float g = g0 + (targetGain - g0) * t;
            const auto i0 = static_cast<std::size_t>(pos);
            // The last frame blends into the first, so the loop has no gap at its seam.
            const std::size_t i1 = i0 + 1 < c.frames() ? i0 + 1 : 0;
            const float frac = static_cast<float>(pos - static_cast<double>(i0));
            for (int ch = 0; ch < 2; ++ch) {
                const float a = shotSample(c, i0, ch), b = shotSample(c, i1, ch);
                bus[i * 2 + ch] += (a + (b - a) * frac) * g;
            }
            // At high pitch one step can pass the end of a very short clip several times, hence a
            // loop and not a single subtraction.
            pos += r0 + (targetRate - r0) * t;
            while (pos >= n) pos -= n;
        }
        v.pos = pos;
        v.gain = targetGain;
        v.rate = targetRate;
        if (v.stopping && targetGain == 0.0f) v.clip.reset();
    }
}

void AudioMixer::limit(const float* bus, std::int16_t* out, int frames) {
    const auto L = static_cast<std::size_t>(lookahead_);
    const float releaseStep = 1.0f - std::exp(-1.0f / (kRelease * static_cast<float>(rate_)));
    // A pause is a ramp to volume 0, and resuming ramps up from 0 the same way.
    const float v0 = appliedVolume_, v1 = paused_ ? 0.0f : volume_;
    for (int i = 0; i < frames; ++i) {
        const float vol = (v0 + (v1 - v0) * static_cast<float>(i + 1) / static_cast<float>(frames)) * kHeadroom;
        const float l = bus[i * 2] * vol, r = bus[i * 2 + 1] * vol;
        // Both channels share one gain, taken from the louder, so limiting does not shift the
        // stereo image.
        const float peak = std::max(std::fabs(l), std::fabs(r));
        const std::size_t slot = at_ % L;
        // What this frame needs, and the least any frame in the look-ahead needs: a gain that, averaged over the
        // look-ahead, is never above what the frame leaving the delay needs.
        need_[slot] = peak > kCeiling ? kCeiling / peak : 1.0f;
        float least = 1.0f;
        for (float n : need_) least = std::min(least, n);
        // The gain drops at once to what is needed but recovers gradually. A peak of 1.782 needs
        // 0.5, and that need stays in the ring until its frame has left the delay.
        release_ = std::min(least, release_ + (1.0f - release_) * releaseStep);
        // Swaps the oldest held gain for the new one in the sum, so it must run before the slot is
        // overwritten.
        heldSum_ += static_cast<double>(release_) - held_[slot];
        held_[slot] = release_;
        const float gain = std::min(1.0f, static_cast<float>(heldSum_ / static_cast<double>(L)));
        // The delay line: the frame L - 1 frames back leaves now.
        delay_[slot * 2] = l;
        delay_[slot * 2 + 1] = r;
        // The slot after the current one is the oldest in the ring.
        const std::size_t leaving = (at_ + 1) % L;
        ++at_;
        meter_.minGain = std::min(meter_.minGain, gain);
        for (int ch = 0; ch < 2; ++ch) {
            float s = delay_[leaving * 2 + static_cast<std::size_t>(ch)] * gain;
            const float a = std::fabs(s);
            // The small margin keeps float rounding at the ceiling from counting as a limiter
            // failure.
            if (a > kCeiling * 1.001f) {
                ++meter_.clamped;
                s = std::clamp(s, -kCeiling, kCeiling);
            }
            meter_.peak = std::max(meter_.peak, std::min(1.0f, std::fabs(s)));
            out[i * 2 + ch] = static_cast<std::int16_t>(std::lrint(std::clamp(s * 32767.0f, -32767.0f, 32767.0f)));
        }
    }
    appliedVolume_ = v1;
    // Rounding never builds up in the running sum.
    double sum = 0;
    for (float h : held_) sum += h;
    heldSum_ = sum;
}

void AudioMixer::render(std::int16_t* out, int frames) {
    // This also keeps the ramps from dividing by zero; the output is left untouched.
    if (frames <= 0) return;
    std::lock_guard<std::mutex> g(lock_);
    // Paused: one buffer fades to silence, then nothing moves until the mix fades back in.
    if (paused_ && appliedVolume_ == 0.0f) {
        std::memset(out, 0, static_cast<std::size_t>(frames) * 2 * sizeof(std::int16_t));
        return;
    }
    bus_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    // Music goes first because its level is read from the bus, and the limiter last because it
    // needs the complete sum.
    mixMusic(bus_.data(), frames);
    mixShots(bus_.data(), frames);
    mixVoices(bus_.data(), frames);
    limit(bus_.data(), out, frames);
    meter_.frames += static_cast<std::uint64_t>(frames);
}

AudioMixer::Meter AudioMixer::meter() const {
    std::lock_guard<std::mutex> g(lock_);
    return meter_;
}

void AudioMixer::resetMeter() {
    std::lock_guard<std::mutex> g(lock_);
    meter_ = Meter{};
}

OggInfo oggInfo(const std::uint8_t* data, std::size_t size) {
    OggInfo info;
    if (!data) return info;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::size_t p = 0;
    auto u32 = [&](std::uint32_t& v) {
        // p never exceeds size, so the subtraction cannot wrap.
        if (size - p < 4) return false;
        v = static_cast<std::uint32_t>(data[p]) | static_cast<std::uint32_t>(data[p + 1]) << 8 |
            static_cast<std::uint32_t>(data[p + 2]) << 16 | static_cast<std::uint32_t>(data[p + 3]) << 24;
        p += 4;
        return true;
    };
    // The identification header: packet type 1, "vorbis", a version, the channels, the rate.
    const std::size_t id = file.find(std::string_view("\x01vorbis", 7));
    std::uint32_t version = 0, rate = 0;
    // Sixteen bytes cover the 7-byte marker, 4 of version, 1 of channels and 4 of rate. A rate
    // outside the range leaves 0, and the loop point is still looked for.
    if (id != std::string_view::npos && size - id >= 16) {
        p = id + 7;
        if (u32(version) && version == 0 && (++p, u32(rate)) && rate >= 8000 && rate <= 192000)
            info.rate = static_cast<int>(rate);
    }
    // The comment header: packet type 3, "vorbis", the vendor string, then length-prefixed KEY=value comments.
    const std::size_t at = file.find(std::string_view("\x03vorbis", 7));
    if (at == std::string_view::npos) return info;
    p = at + 7;
    std::uint32_t len = 0, count = 0;
    // Comparing with the bytes left, rather than adding to p, avoids overflow from a huge length.
    if (!u32(len) || len > size - p) return info;
    p += len;
    if (!u32(count)) return info;
    constexpr std::string_view key = "LOOPSTART=";
    for (std::uint32_t i = 0; i < count && i < 1024; ++i) {
        if (!u32(len) || len > size - p) return info;
        const std::string_view comment = file.substr(p, len);
        p += len;
        // Accepts 1 to 12 digits after the key, which bounds the value built below.
        if (comment.size() <= key.size() || comment.size() > key.size() + 12) continue;
        bool same = true;
        for (std::size_t k = 0; k < key.size() && same; ++k)
            same = std::toupper(static_cast<unsigned char>(comment[k])) == key[k];
        if (!same) continue;
        std::size_t value = 0;
        for (char c : comment.substr(key.size())) {
            // A non-digit ends the search with the loop start still 0.
            if (c < '0' || c > '9') return info;
            // Builds the number digit by digit: "882" goes 8, 88, 882.
            value = value * 10 + static_cast<std::size_t>(c - '0');
        }
        info.loopStart = value;
        return info;
    }
    return info;
}

}  // namespace desktop
