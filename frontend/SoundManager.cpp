#include "frontend/SoundManager.h"

#include "platform/process_state.h"
#include "platform/scene_object.h"

Ref<SoundManager> SoundManager::instance;

THROTTLE_ON_RESET(SoundManager) { SoundManager::instance.reset(); }

void SoundManager::onButtonClickSound(const std::string& clip) {
    if (AudioSource* source = soundSource.get()) source->playOneShot(clip);
}

void SoundManager::declare(ClassDecl<SoundManager>& d) {
    d.field("buttonMainSound", &SoundManager::buttonMainSound)
        .field("soundSource", &SoundManager::soundSource)
        .field("mainMenuSound", &SoundManager::mainMenuSound)
        .method("onButtonClickSound", &SoundManager::onButtonClickSound);
}

void playClickSound() {
    if (SoundManager* s = SoundManager::instance.get()) s->onButtonClickSound(s->buttonMainSound);
}

THROTTLE_COMPONENT(SoundManager)
