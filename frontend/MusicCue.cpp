#include "frontend/MusicCue.h"

#include "frontend/SoundManager.h"

void MusicCue::onStart() {
    SoundManager* s = SoundManager::instance.get();
    if (!s) return;
    if (gameplay)
        s->playGamePlaySound();
    else
        s->playMainMenuSound();
}

void MusicCue::declare(ClassDecl<MusicCue>& d) { d.field("gameplay", &MusicCue::gameplay); }

THROTTLE_COMPONENT(MusicCue)
