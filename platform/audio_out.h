// Sound: the global listener and one-shot clips.
#pragma once

#include <string>
#include <string_view>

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
