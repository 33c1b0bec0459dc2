// The game's mix, headless and faster than real time: the limiter keeps
// every pile-up of sounds under full scale, music cross-fades and loops
// without a gap or a step, and a scripted minute of the shipped sounds
// (menu, drive, crash, nitro, win) never clips and never drops the music.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/audio_mixer.h"
#include "desktop/sdl_audio.h"

namespace {

using desktop::AudioClip;
using desktop::AudioMixer;
using desktop::ClipPtr;

constexpr int kRate = 44100;
constexpr int kBuffer = 1024;

// A clip of `seconds` whose left and right sample at frame i is f(i).
ClipPtr make(double seconds, const std::function<double(std::size_t)>& f, std::size_t loopStart = 0) {
    auto c = std::make_shared<AudioClip>();
    const auto n = static_cast<std::size_t>(seconds * kRate);
    c->pcm.resize(n * 2);
    for (std::size_t i = 0; i < n; ++i)
        c->pcm[i * 2] = c->pcm[i * 2 + 1] =
            static_cast<std::int16_t>(std::lrint(std::clamp(f(i), -1.0, 1.0) * 32767.0));
    c->loopStart = loopStart;
    return c;
}

ClipPtr sine(double seconds, double hz, double amplitude, std::size_t loopStart = 0) {
    return make(
        seconds, [=](std::size_t i) { return amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate); },
        loopStart);
}

// What a stretch of the mix looked like, buffer by buffer.
struct Listen {
    std::vector<std::int16_t> out;
    // The largest sample from `frame` on, 0..1 of full scale.
    float peakFrom(std::size_t frame) const {
        int top = 0;
        for (std::size_t i = frame * 2; i < out.size(); ++i) top = std::max(top, std::abs(static_cast<int>(out[i])));
        return static_cast<float>(top) / 32767.0f;
    }
    std::size_t frames() const { return out.size() / 2; }
    float quietestMusic = 1;  // the lowest music level of any buffer
    int largestStep = 0;      // the largest jump between two neighbouring samples of a side

    void run(AudioMixer& m, double seconds, bool countMusic = true) {
        std::vector<std::int16_t> buf(kBuffer * 2);
        const int buffers = static_cast<int>(seconds * kRate / kBuffer);
        for (int b = 0; b < buffers; ++b) {
            m.render(buf.data(), kBuffer);
            if (countMusic) quietestMusic = std::min(quietestMusic, m.meter().musicLevel);
            for (std::size_t i = 0; i < buf.size(); ++i) {
                if (!out.empty() || i >= 2) {
                    const int before = i >= 2 ? buf[i - 2] : out[out.size() - 2 + i];
                    largestStep = std::max(largestStep, std::abs(buf[i] - before));
                }
            }
            out.insert(out.end(), buf.begin(), buf.end());
        }
    }
};

TEST(AudioMixTest, NoPileUpOfSoundsGoesOverTheCeilingAndAQuietSoundPassesUntouched) {
    struct Case {
        const char* what;
        int shots;
        double amplitude;
        bool limited;
    };
    const Case cases[] = {
        {"one quiet sound", 1, 0.2, false},
        {"one sound at full scale", 1, 1.0, false},  // the headroom alone keeps it under
        {"two at full scale", 2, 1.0, true},
        {"the most one-shots there can be, full scale", AudioMixer::kMaxOneShots, 1.0, true},
        {"more than that", AudioMixer::kMaxOneShots * 3, 1.0, true},
    };
    for (const Case& c : cases) {
        AudioMixer m(kRate);
        // A square wave: the worst case for a limiter, every sample at the peak.
        const ClipPtr loud = make(0.5, [&](std::size_t i) { return (i / 50) % 2 ? c.amplitude : -c.amplitude; });
        for (int k = 0; k < c.shots; ++k) m.playOneShot(loud, 1.0f);
        Listen l;
        l.run(m, 0.6, false);
        const AudioMixer::Meter meter = m.meter();
        EXPECT_LE(meter.peak, AudioMixer::kCeiling + 1e-3f) << c.what;
        EXPECT_EQ(meter.clamped, 0u) << c.what << ": the limiter, not the last-resort clamp, kept it down";
        if (c.limited) {
            EXPECT_GT(meter.peak, AudioMixer::kCeiling * 0.97f) << c.what << ": brought to the ceiling, not far under";
        } else {
            EXPECT_FLOAT_EQ(meter.minGain, 1.0f) << c.what;
            EXPECT_NEAR(meter.peak, c.amplitude * AudioMixer::kHeadroom, 2e-3) << c.what;
        }
    }
}

TEST(AudioMixTest, TheLimiterLetsGoAfterAPeakInsteadOfHoldingTheMixDown) {
    AudioMixer m(kRate);
    m.playMusic(sine(4, 220, 0.3));
    Listen before;
    before.run(m, 1.0);
    const ClipPtr bang = make(0.05, [](std::size_t i) { return i % 2 ? 1.0 : -1.0; });
    for (int k = 0; k < 8; ++k) m.playOneShot(bang, 1.0f);
    Listen during, after;
    during.run(m, 0.1);
    m.resetMeter();
    after.run(m, 1.0);
    m.resetMeter();
    Listen settled;
    settled.run(m, 0.5);
    EXPECT_LT(m.meter().minGain, 1.0f + 1e-6f);
    EXPECT_GT(m.meter().minGain, 0.98f) << "all but back to full gain a second later";
    EXPECT_NEAR(m.meter().peak, 0.3f * AudioMixer::kHeadroom, 2e-3);
}

TEST(AudioMixTest, ANewTrackCrossFadesWithoutAGapOrAPopAndAStoppedOneIsBroughtBackWhereItWas) {
    AudioMixer m(kRate);
    const ClipPtr menu = sine(10, 330, 0.4), drive = sine(10, 247, 0.4);
    m.playMusic(menu);
    Listen l;
    l.run(m, 2.0, false);
    // A screen hands over: the old music stopped and the new started in the same frame.
    m.stopMusic();
    m.playMusic(drive);
    l.run(m, AudioMixer::kCrossFade + 0.5);
    // An equal-power fade of two tones keeps the level near a single one's all the way.
    EXPECT_GT(l.quietestMusic, 0.4f / std::sqrt(2.0f) * 0.6f);
    // Sine steps at these pitches stay far under a pop's.
    EXPECT_LT(l.largestStep, 1800);

    // Stopped, then asked for again before it has faded out: it carries on, no restart from its top.
    m.stopMusic();
    l.run(m, 0.2);
    m.playMusic(drive);
    l.run(m, 1.0);
    EXPECT_GT(l.quietestMusic, 0.1f);
    EXPECT_LT(l.largestStep, 1800);

    // A pause fades out and holds; the resume fades back in where it was.
    m.setPaused(true);
    Listen paused;
    paused.run(m, 0.5, false);
    EXPECT_LT(paused.largestStep, 1800);
    EXPECT_TRUE(std::all_of(paused.out.end() - kBuffer * 2, paused.out.end(), [](std::int16_t v) { return v == 0; }));
    m.setPaused(false);
    paused.run(m, 0.5);
    EXPECT_LT(paused.largestStep, 1800);
    EXPECT_GT(paused.quietestMusic, 0.1f) << "resumed, not restarted from its fade-in";

    // Stopped for good: it fades to nothing and is let go.
    m.stopMusic();
    Listen gone;
    gone.run(m, AudioMixer::kFadeOut + 0.1, false);
    EXPECT_EQ(m.meter().musicLevel, 0.0f);
}

TEST(AudioMixTest, MusicLoopsBackToItsLoopStartNotToItsIntro) {
    AudioMixer m(kRate);
    // A ramp through the intro, then a tone that is whole cycles long: the loop part.
    const std::size_t intro = kRate / 2;
    const ClipPtr track = make(
        1.5,
        [&](std::size_t i) {
            return i < intro ? 0.0 : 0.5 * std::sin(2 * M_PI * 100.0 * static_cast<double>(i - intro) / kRate);
        },
        intro);
    m.playMusic(track);
    Listen l;
    l.run(m, 4.0, false);
    // After the fade-in the output is the loop part, at the headroom's gain, round and round.
    const std::size_t lookahead = kRate / 700 - 1;
    double worst = 0;
    for (std::size_t f = static_cast<std::size_t>(2.0 * kRate); f < static_cast<std::size_t>(3.9 * kRate); ++f) {
        const std::size_t src = f - lookahead;
        const std::size_t inLoop = intro + (src - intro) % (track->frames() - intro);
        const double expected = track->pcm[inLoop * 2] * AudioMixer::kHeadroom;
        worst = std::max(worst, std::abs(l.out[f * 2] - expected));
    }
    EXPECT_LT(worst, 3.0) << "the ramp of the intro never comes back";
}

TEST(AudioMixTest, LoopingVoicesGlideAndAStoppedOneFadesOutWithoutAStep) {
    AudioMixer m(kRate);
    const ClipPtr engine = sine(0.5, 90, 0.8);
    const int id = m.startLoop(engine);
    ASSERT_GT(id, 0);
    Listen l;
    for (int k = 0; k < 40; ++k) {
        m.setLoop(id, 0.3f + 0.7f * static_cast<float>(k % 10) / 10.0f, 1.0f + static_cast<float>(k) / 20.0f);
        l.run(m, 0.05, false);
    }
    m.stopLoop(id);
    m.setLoop(id, 1, 1);  // a stopped id is ignored
    l.run(m, 0.3, false);
    EXPECT_LT(l.largestStep, 2500) << "volume and pitch changes glide across a buffer";
    const std::vector<std::int16_t> tail(l.out.end() - kBuffer * 2, l.out.end());
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](std::int16_t s) { return s == 0; }));
    std::vector<int> ids;
    for (int k = 0; k < AudioMixer::kLoopVoices + 1; ++k) ids.push_back(m.startLoop(engine));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 1) << "one voice too many gets none";
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AudioMixTest, OggHeadersGiveTheRateAndLoopStartAndBrokenOnesGiveNothing) {
    const std::vector<std::uint8_t> file = readFile(THROTTLE_SOURCE_DIR "/content/sounds/music_drive.ogg");
    ASSERT_GT(file.size(), 4096u);
    const desktop::OggInfo info = desktop::oggInfo(file.data(), 4096);
    EXPECT_EQ(info.rate, 44100);
    EXPECT_GT(info.loopStart, 44100u) << "the loop goes back past the intro";
    // Cut anywhere in the headers, or with a comment claiming more bytes than there are: no crash, no loop point.
    for (std::size_t cut = 0; cut < 4096; cut += 7) {
        const desktop::OggInfo partial = desktop::oggInfo(file.data(), cut);
        EXPECT_TRUE(partial.loopStart == 0 || partial.loopStart == info.loopStart) << cut;
    }
    std::vector<std::uint8_t> lying = {'\x03', 'v', 'o', 'r',  'b',  'i',  's',  0,   0,   0,   0,  1,
                                       0,      0,   0,   0xff, 0xff, 0xff, 0x7f, 'L', 'O', 'O', 'P'};
    EXPECT_EQ(desktop::oggInfo(lying.data(), lying.size()).loopStart, 0u);
    EXPECT_EQ(desktop::oggInfo(nullptr, 100).rate, 0);
}

// The shipped sounds through the game's own audio output, the device opened
// only to decode: a minute as a player hears it.
class ShippedMixTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio = std::make_unique<desktop::SdlAudio>(THROTTLE_SOURCE_DIR "/content/sounds",
                                                    desktop::SdlAudio::Output::Offline);
        if (!audio->ready()) GTEST_SKIP() << "no audio driver to decode with";
    }
    std::unique_ptr<desktop::SdlAudio> audio;
};

TEST_F(ShippedMixTest, TheMusicIsAtLeastNinetySecondsOfStereoThatLoopsPastItsIntroWithoutAStep) {
    for (const char* name : {"music_menu", "music_drive"}) {
        const ClipPtr c = audio->clip(name);
        ASSERT_TRUE(c) << name;
        EXPECT_GE(c->frames() - c->loopStart, static_cast<std::size_t>(90 * audio->mixer()->rate())) << name;
        EXPECT_GT(c->loopStart, 0u) << name;
        // Left and right differ: stereo, not one channel twice.
        std::size_t differ = 0;
        for (std::size_t i = 0; i < c->frames(); i += 97) differ += c->pcm[i * 2] != c->pcm[i * 2 + 1];
        EXPECT_GT(differ, c->frames() / 97 / 2) << name;
        // The jump from the last frame to the loop start is no bigger than the steps the music takes itself
        // around there (the drums' attacks among them): the loop is rendered round, so nothing clicks.
        int ownStep = 0;
        const std::size_t n = c->frames();
        const std::size_t rate = static_cast<std::size_t>(audio->mixer()->rate());
        const auto steps = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i + 1 < to; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    ownStep = std::max(ownStep, std::abs(c->pcm[(i + 1) * 2 + ch] - c->pcm[i * 2 + ch]));
        };
        steps(n - rate, n);
        steps(c->loopStart, c->loopStart + 5 * rate);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LE(std::abs(c->pcm[c->loopStart * 2 + ch] - c->pcm[(n - 1) * 2 + ch]), ownStep) << name;
    }
}

TEST_F(ShippedMixTest, AScriptedMinuteOfMenuDriveCrashNitroAndWinNeverClipsAndNeverLosesTheMusic) {
    desktop::AudioMixer& m = *audio->mixer();
    Listen l;
    audio->playMusic("music_menu");
    l.run(m, 1.0, false);  // the menu music comes in
    l.run(m, 7.0);
    for (int k = 0; k < 3; ++k) {
        audio->playOneShot("click");
        l.run(m, 0.3);
    }
    // Into the level: the screen hands the music over.
    audio->playMusic("");
    audio->playMusic("music_drive");
    const int engine = audio->startLoop("engine");
    const int tyres = audio->startLoop("screech");
    ASSERT_GT(engine, 0);
    ASSERT_GT(tyres, 0);
    // The loudest moment after each event, printed for the record.
    struct Moment {
        const char* what;
        std::size_t from, to;
    };
    std::vector<Moment> moments;
    const auto mark = [&](const char* what) { moments.push_back({what, l.frames(), 0}); };
    for (int s = 0; s < 40; ++s) {
        const float t = static_cast<float>(s) / 40.0f;
        audio->setLoop(engine, 0.6f + 0.4f * t, 1.0f + 1.5f * t);
        audio->setLoop(tyres, s % 10 < 3 ? 0.8f : 0.0f, 1.0f);
        if (s == 12) {
            mark("crash");
            audio->playOneShot("crash");
            audio->playOneShot("hit");
        }
        if (s == 20) {
            mark("nitro");
            audio->playOneShot("boost");
        }
        // The worst of it: a crash into a wall while the nitro fires, twice over.
        if (s == 30) mark("crash and nitro, twice");
        if (s == 30 || s == 31) {
            audio->playOneShot("crash");
            audio->playOneShot("boost");
            audio->playOneShot("hit");
        }
        l.run(m, 1.0);
        if (!moments.empty() && !moments.back().to) moments.back().to = l.frames();
        if (s == 30) moments.back().to = 0;
    }
    // The win: the jingle over the driving music and the engine, then the menu again.
    mark("win jingle");
    audio->playOneShot("reward");
    l.run(m, 3.0);
    moments.back().to = l.frames();
    audio->stopLoop(engine);
    audio->stopLoop(tyres);
    audio->playMusic("");
    audio->playMusic("music_menu");
    l.run(m, 6.0);
    for (const Moment& mo : moments) {
        int top = 0;
        for (std::size_t i = mo.from * 2; i < mo.to * 2; ++i) top = std::max(top, std::abs(static_cast<int>(l.out[i])));
        std::printf("%s over the driving music: peak %.2f dBFS\n", mo.what, 20 * std::log10(top / 32767.0));
    }
    const AudioMixer::Meter meter = m.meter();
    EXPECT_LT(meter.peak, 1.0f);
    EXPECT_LE(meter.peak, AudioMixer::kCeiling + 1e-3f);
    EXPECT_EQ(meter.clamped, 0u);
    int fullScale = 0;
    for (std::int16_t s : l.out) fullScale += std::abs(static_cast<int>(s)) >= 32767;
    EXPECT_EQ(fullScale, 0);
    // No buffer of the minute (about 23 ms) without music, cross-fades included.
    EXPECT_GT(l.quietestMusic, 0.003f) << "a gap in the music";
    std::printf(
        "scripted minute: peak %.3f of full scale (%.2f dBFS), deepest limiting %.2f dB, quietest music "
        "buffer %.1f dBFS\n",
        static_cast<double>(meter.peak), 20 * std::log10(static_cast<double>(meter.peak)),
        20 * std::log10(static_cast<double>(meter.minGain)), 20 * std::log10(static_cast<double>(l.quietestMusic)));
}

}  // namespace
