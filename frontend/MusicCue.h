// Sets the music of its screen when the screen starts: the driving music on
// the gameplay screen. The sound manager lives across screens, so a screen
// that wants other music than the last one says so with one of these.
#pragma once

#include "platform/component.h"

class MusicCue : public Component {
public:
    bool gameplay = true;  // the driving music; false: the menu music

    void onStart() override;
    // Switches the sound manager's music now; nothing when there is no sound manager.
    void Play();
    static void declare(ClassDecl<MusicCue>& d);
};
