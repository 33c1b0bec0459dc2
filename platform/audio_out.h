// Sound: the global listener, one-shot clips, looping voices and music.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"

class AudioOut {
public:
    virtual ~AudioOut() = default;
    // Master (listener) volume, 0..1: scales everything, music included.
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual bool paused() const = 0;
    virtual void setPaused(bool paused) = 0;
    // Plays a clip by its content name once, over whatever plays.
    virtual void playOneShot(std::string_view clip, float volumeScale = 1.0f) = 0;
    // Looping music; an empty name stops it.
    virtual void playMusic(std::string_view clip) = 0;
    virtual std::string currentMusic() const = 0;
    // Sound-effects volume, 0..1: scales one-shots and looping voices, not the music.
    virtual float sfxVolume() const = 0;
    virtual void setSfxVolume(float volume) = 0;
    // A looping voice of a clip (an engine, tyres), silent until setLoop:
    // its id (above 0), or 0 when it cannot play (no such clip, no voice free).
    virtual int startLoop(std::string_view clip) = 0;
    // Volume 0..1 and pitch (1 the clip as recorded, 2 an octave up) of a
    // voice, every frame if wanted: the sound glides there without a click.
    virtual void setLoop(int voice, float volume, float pitch) = 0;
    // Fades the voice out and frees it; an unknown or stopped id is ignored.
    virtual void stopLoop(int voice) = 0;
};

// A sound source on an object. With `loop` its clip is the music that plays
// while the object is shown; otherwise playOnEnable plays it once when shown.
class AudioSource : public Component {
public:
    std::string clip;
    bool loop = false;
    bool playOnEnable = true;
    float volume = 1.0f;
    void playOneShot(const std::string& clipName, float volumeScale = 1.0f);
    void play();
    void onEnable() override;
    void onDisable() override;
    static void declare(ClassDecl<AudioSource>& d);
};
