/*
 * Starting and direct calls share Play, which reads the flag and the sound manager afresh, so a
 * changed flag counts from the next call.
 */
#include "frontend/MusicCue.h"

#include "frontend/SoundManager.h"

void MusicCue::onStart() { Play(); }

void MusicCue::Play() {
    SoundManager* s = SoundManager::instance.get();
    if (!s) return;
    if (gameplay)
        s->playGamePlaySound();
    else
        s->playMainMenuSound();
}

void MusicCue::declare(ClassDecl<MusicCue>& d) {
    d.field("gameplay", &MusicCue::gameplay).method("Play", &MusicCue::Play);
}

THROTTLE_COMPONENT(MusicCue)
