/*
 * Keeps one live copy of a template in the scene. Start-up, the arrow keys, the two step methods
 * and the refresh all go through show(), which removes the old copy before it makes the next.
 */
#include "presentation/changeEffects.h"

#include "platform/services.h"
#include "platform/touch_input.h"
#include "platform/ui_widgets.h"

// The index is stored before the checks, so an index out of range or an empty slot leaves nothing
// shown, yet current() still reports it.
void changeEffects::show(int index, bool relabel) {
    if (SceneObject* old = currentObject.get()) old->destroy();
    currentObject.reset();
    currentObjectID = index;
    if (index < 0 || index >= static_cast<int>(effects.size())) return;
    SceneObject* effect = effects[static_cast<std::size_t>(index)].get();
    if (!effect) return;
    if (Scene* scene = services().scene) currentObject = scene->instantiate(*effect);
    if (!relabel) return;
    if (SceneObject* label = guiTextLink.get())
        if (auto* text = label->getComponentInChildren<Text>(true)) text->text = effect->name();
}

void changeEffects::onStart() {
    if (!effects.empty()) show(currentObjectID, true);
}

void changeEffects::onFrame() {
    TouchInput* input = services().input;
    if (!input) return;
    if (input->keyDown(keys::rightArrow)) NextEffect();
    if (input->keyDown(keys::leftArrow)) PrevEffect();
}

void changeEffects::NextEffect() {
    // The cast comes before the subtraction: with no effects the test is 0 < -1, which fails,
    // where an unsigned size less one would wrap to a huge number.
    if (currentObjectID < static_cast<int>(effects.size()) - 1) show(currentObjectID + 1, true);
}

void changeEffects::PrevEffect() {
    if (currentObjectID >= 1) show(currentObjectID - 1, true);
}

void changeEffects::RefreshEffect() { show(currentObjectID, false); }

void changeEffects::declare(ClassDecl<changeEffects>& d) {
    d.field("effects", &changeEffects::effects)
        .field("guiTextLink", &changeEffects::guiTextLink)
        .method("NextEffect", &changeEffects::NextEffect)
        .method("PrevEffect", &changeEffects::PrevEffect)
        .method("RefreshEffect", &changeEffects::RefreshEffect);
}

THROTTLE_COMPONENT(changeEffects)
