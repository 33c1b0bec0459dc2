/*
 * Starting the panel starts a task that loads the screen named in SceneName, copies progress to
 * the bar once a frame and holds activation back until progress reaches 0.9. SceneName must be set
 * before the panel starts, because the task hands it to the loader first.
 */
#include "frontend/LoadScene.h"

#include <algorithm>

#include "platform/process_state.h"
#include "platform/services.h"

std::string LoadScene::SceneName;

THROTTLE_ON_RESET(LoadScene) { LoadScene::SceneName.clear(); }

void LoadScene::onStart() { startTask("LoadYourAsyncScene"); }

Task LoadScene::LoadYourAsyncScene() {
    // The divisor and the gate share one single-precision constant.
    constexpr float kReady = 0.9f;
    asyncLoad = services().loader->loadSceneAsync(SceneName);
    asyncLoad->setAllowSceneActivation(false);
    for (;;) {
        if (asyncLoad->isDone()) co_return;
        // Progress 0.45 gives a half-full bar and 0.9 a full one; the clamp caps later values.
        if (Image* bar = loadingslider.get())
            bar->setFillAmount(std::clamp(asyncLoad->progress() / kReady, 0.0f, 1.0f));
        if (asyncLoad->progress() >= kReady) asyncLoad->setAllowSceneActivation(true);
        co_await NextFrame{};
    }
}

void LoadScene::declare(ClassDecl<LoadScene>& d) {
    d.field("loadingslider", &LoadScene::loadingslider).task("LoadYourAsyncScene", &LoadScene::LoadYourAsyncScene);
}

THROTTLE_COMPONENT(LoadScene)
