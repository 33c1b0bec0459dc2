// The game's single sound manager: menu and gameplay music and the click sound.
#pragma once

#include <string>

#include "platform/audio_out.h"
#include "platform/component.h"
#include "platform/lifetime.h"

class SceneObject;

class SoundManager : public Component {
public:
    static Ref<SoundManager> instance;

    std::string buttonMainSound;  // the click clip
    Ref<AudioSource> soundSource;
    Ref<SceneObject> mainMenuSound;

    void onButtonClickSound(const std::string& clip);
    static void declare(ClassDecl<SoundManager>& d);
};

// The click sound of every screen: the sound manager's main button sound, or silence.
void playClickSound();
