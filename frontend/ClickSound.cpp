#include "frontend/ClickSound.h"

#include "frontend/SoundManager.h"
#include "platform/lifetime.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"

void ClickSound::onCreate() {
    Button* button = getComponent<Button>();
    if (!button) return;
    // Code listeners run after the wired calls, so a handler's own click is already counted.
    Ref<ClickSound> self(this);
    button->addListener([self] {
        ClickSound* c = self.get();
        SoundManager* s = SoundManager::instance.get();
        if (c && c->enabled() && s && !s->clickedThisFrame()) playClickSound();
    });
}

void ClickSound::declare(ClassDecl<ClickSound>&) {}

THROTTLE_COMPONENT(ClickSound)
