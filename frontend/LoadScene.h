// The loading panel: loads the screen named in SceneName in the background
// while its bar fills, and switches when the screen is ready.
#pragma once

#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/scene_loader.h"
#include "platform/ui_widgets.h"

class LoadScene : public Component {
public:
    // The screen the next loading panel loads; one per process, never stored.
    static std::string SceneName;

    Ref<Image> loadingslider;  // may be absent
    std::shared_ptr<AsyncOperation> asyncLoad;

    void onStart() override;
    Task LoadYourAsyncScene();
    static void declare(ClassDecl<LoadScene>& d);
};
