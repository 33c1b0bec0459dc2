// The splash screen: waits six seconds of game time, then opens the screen
// named by NextScene.
#pragma once

#include "frontend/Scenes.h"
#include "platform/component.h"

class SplashPanel : public Component {
public:
    Scenes NextScene = Scenes::MainMenu;

    void onStart() override;
    // Waits 6 s of scaled time, then loads NextScene synchronously.
    Task changeScene();
    static void declare(ClassDecl<SplashPanel>& d);
};
