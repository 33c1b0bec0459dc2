// The game's single sound manager: menu and gameplay music and the click
// sound. The first one created lives for the whole run; one that comes with
// a screen loaded later destroys itself, so every screen clicks through the
// same instance.
#pragma once

#include <string>

#include "platform/audio_out.h"
#include "platform/component.h"
#include "platform/lifetime.h"

class SceneObject;

class SoundManager : public Component {
public:
    // The one live sound manager, or none.
    static Ref<SoundManager> instance;

    std::string buttonMainSound;     // the click clip
    Ref<AudioSource> soundSource;    // plays one-shot sounds
    Ref<SceneObject> mainMenuSound;  // its music plays while it is shown
    Ref<SceneObject> gamePlaySound;

    // The first one becomes the instance and applies the stored "sfxVolume".
    void onCreate() override;
    void onStart() override;

    // Menu music on, gameplay music off.
    void playMainMenuSound();
    // Gameplay music on, menu music off; for screen data.
    void playGamePlaySound();
    // Plays `clip` once on soundSource, over whatever else plays.
    void onButtonClickSound(const std::string& clip);
    // Whether a click has sounded in the current frame.
    bool clickedThisFrame() const;
    static void declare(ClassDecl<SoundManager>& d);

private:
    long long lastClickFrame_ = -1;
};

// The click sound of every screen: the sound manager's main button sound, or silence.
void playClickSound();
