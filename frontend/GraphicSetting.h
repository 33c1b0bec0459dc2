// The graphics-quality chooser: applies and stores the quality preset and
// shows which of the three is chosen. The stored choice is applied each time
// the component is enabled, not at app start.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"

class SceneObject;

class GraphicSetting : public Component {
public:
    // Element 0: the button's chosen look; element 1: its not-chosen look.
    std::vector<Ref<SceneObject>> lowGraphic;
    std::vector<Ref<SceneObject>> mediumGraphic;
    std::vector<Ref<SceneObject>> highGraphic;

    void onEnable() override;
    // Applies the stored "QualityLevel", or chooses high when none is stored.
    void loadGraphic();
    // 0 low, 1 medium, 2 high: sets the quality level, stores its name, clicks; other ids do nothing.
    void updateGraphics(int graphicID);
    static void declare(ClassDecl<GraphicSetting>& d);

private:
    void showLook(int chosen);
    void check(DataProblems& out) const;
};
