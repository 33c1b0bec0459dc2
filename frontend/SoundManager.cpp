#include "frontend/SoundManager.h"

#include "core/Keys.h"
#include "platform/game_clock.h"
#include "platform/prefs_store.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"
#include "platform/services.h"

Ref<SoundManager> SoundManager::instance;

THROTTLE_ON_RESET(SoundManager) { SoundManager::instance.reset(); }

void SoundManager::onCreate() {
    if (!instance) {
        instance = this;
        gameObject().dontDestroyOnLoad();
        // The player's sound-effects volume holds from the first screen on, whichever screen that is.
        if (AudioOut* audio = services().audio; audio && services().prefs)
            audio->setSfxVolume(services().prefs->getFloat(Keys::sfxVolume, 1.0f));
    } else if (instance.get() != this) {
        // Hidden first, so that its music objects never start (and, going, never stop) the music.
        gameObject().setActive(false);
        gameObject().destroy();
    }
}

void SoundManager::onStart() {
    // A duplicate lives until the end of its first frame; it must not touch the music.
    if (instance.get() == this) playMainMenuSound();
}

void SoundManager::playMainMenuSound() {
    setShown(mainMenuSound, true);
    setShown(gamePlaySound, false);
}

void SoundManager::playGamePlaySound() {
    setShown(mainMenuSound, false);
    setShown(gamePlaySound, true);
}

void SoundManager::onButtonClickSound(const std::string& clip) {
    if (AudioSource* source = soundSource.get()) source->playOneShot(clip);
    if (services().clock) lastClickFrame_ = services().clock->frameCount();
}

bool SoundManager::clickedThisFrame() const {
    return services().clock && lastClickFrame_ == services().clock->frameCount();
}

void SoundManager::declare(ClassDecl<SoundManager>& d) {
    d.field("buttonMainSound", &SoundManager::buttonMainSound)
        .field("soundSource", &SoundManager::soundSource)
        .field("mainMenuSound", &SoundManager::mainMenuSound)
        .field("gamePlaySound", &SoundManager::gamePlaySound)
        .method("playMainMenuSound", &SoundManager::playMainMenuSound)
        .method("playGamePlaySound", &SoundManager::playGamePlaySound)
        .method("onButtonClickSound", &SoundManager::onButtonClickSound);
}

void playClickSound() {
    if (SoundManager* s = SoundManager::instance.get()) s->onButtonClickSound(s->buttonMainSound);
}

THROTTLE_COMPONENT(SoundManager)
