/*
 * Reads and flips one stored flag and keeps the label in step with it: a toggle writes the store
 * first, then redraws the label from what the store now says.
 */
#include "frontend/GhostSetting.h"

#include "core/Keys.h"
#include "platform/prefs_store.h"
#include "platform/services.h"
#include "platform/ui_widgets.h"

// Any nonzero value counts as on, and so does a missing store.
bool GhostSetting::ghostsOn() {
    const PrefsStore* prefs = services().prefs;
    return !prefs || prefs->getInt(Keys::ghostCars, 1) != 0;
}

void GhostSetting::onEnable() { show(); }

void GhostSetting::Toggle() {
    if (PrefsStore* prefs = services().prefs) prefs->setInt(Keys::ghostCars, ghostsOn() ? 0 : 1);
    show();
}

void GhostSetting::show() {
    if (Text* t = label.get()) t->text = ghostsOn() ? onText : offText;
}

void GhostSetting::declare(ClassDecl<GhostSetting>& d) {
    d.field("label", &GhostSetting::label)
        .field("onText", &GhostSetting::onText)
        .field("offText", &GhostSetting::offText)
        .method("Toggle", &GhostSetting::Toggle);
}

THROTTLE_COMPONENT(GhostSetting)
