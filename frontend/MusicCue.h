// Picks the sound manager's music when its screen starts: the driving music
// on a screen where the player drives, the menu music elsewhere. A screen
// without one keeps whatever plays.
#pragma once

#include "platform/component.h"

class MusicCue : public Component {
public:
    bool gameplay = true;  // the driving music; false: the menu music

    void onStart() override;
    static void declare(ClassDecl<MusicCue>& d);
};
