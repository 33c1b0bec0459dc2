// Show, hide or destroy an object from a button or any wired event.
//
// Events call methods of components; content puts this on a panel so that
// its close button (or any other wiring) can hide it without code.
#pragma once

#include "platform/component.h"

namespace engine {

class ObjectActions final : public Component {
public:
    void Show();
    void Hide();
    void SetActive(bool active);
    void Toggle();
    void Destroy();
    // Shows or hides another object given as the event's argument.
    void ShowObject(SceneObject* target);
    void HideObject(SceneObject* target);
    static void declare(ClassDecl<ObjectActions>& d);
};

}  // namespace engine
