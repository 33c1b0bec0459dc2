// A panel that fills a progress image over 10 s and offers its dismiss
// button after 1.5 s, from its first showing.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/ui_widgets.h"

class SceneObject;

class PanelControler : public Component {
public:
    Ref<Image> fILLER;
    Ref<SceneObject> NOTHANKS;

    void onStart() override;
    void onFrame() override;
    void NoACTIVE();

    static void declare(ClassDecl<PanelControler>& d);
};
