// Sound: the global listener and one-shot clips.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"

class AudioOut {
public:
    virtual ~AudioOut() = default;
    // Master (listener) volume, 0..1.
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual bool paused() const = 0;
    virtual void setPaused(bool paused) = 0;
    // Plays a clip by its content name once, over whatever plays.
    virtual void playOneShot(std::string_view clip, float volumeScale = 1.0f) = 0;
    // Looping music; an empty name stops it.
    virtual void playMusic(std::string_view clip) = 0;
    virtual std::string currentMusic() const = 0;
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
