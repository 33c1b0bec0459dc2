#include "frontend/SplashPanel.h"

#include "platform/scene_loader.h"
#include "platform/services.h"

void SplashPanel::onStart() { startTask("changeScene"); }

Task SplashPanel::changeScene() {
    // Game time, so a paused game holds the splash too.
    co_await WaitForSeconds{6};
    services().loader->loadScene(sceneName(NextScene));
}

void SplashPanel::declare(ClassDecl<SplashPanel>& d) {
    d.field("NextScene", &SplashPanel::NextScene).task("changeScene", &SplashPanel::changeScene);
}

THROTTLE_COMPONENT(SplashPanel)
