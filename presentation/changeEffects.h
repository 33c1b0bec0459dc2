// An effect browser: shows one effect at a time from a list of templates,
// labelled with the template's name. The arrow keys (polled once per frame,
// so one press is one step) and buttons step through the list, without
// wrapping at either end.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/scene_object.h"

class changeEffects : public Component {
public:
    std::vector<Ref<SceneObject>> effects;  // the effect templates, in browsing order
    Ref<SceneObject> guiTextLink;           // the object whose Text shows the current name

    void NextEffect();
    void PrevEffect();
    // Replays the current effect from its beginning; the label stays.
    void RefreshEffect();

    void onStart() override;
    void onFrame() override;

    // The index of the shown effect, and its live copy (null when nothing is shown).
    int current() const { return currentObjectID; }
    SceneObject* shown() const { return currentObject.get(); }

    static void declare(ClassDecl<changeEffects>& d);

private:
    // Replaces the shown effect with a fresh copy of effects[index].
    void show(int index, bool relabel);

    Ref<SceneObject> currentObject;
    int currentObjectID = 0;
};
