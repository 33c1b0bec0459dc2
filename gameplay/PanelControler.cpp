/*
 * Empties the progress image at start and refills it a little each frame, while a separate delayed
 * call shows the dismiss button whatever the fill has reached.
 */
#include "gameplay/PanelControler.h"

#include "gameplay/LevelPlay.h"
#include "platform/game_clock.h"
#include "platform/scene_object.h"
#include "platform/services.h"

namespace {
// Share of the image per second: a 0.5 s frame adds 0.05.
constexpr float kFillPerSecond = 0.1f;
constexpr float kDismissDelay = 1.5f;
}  // namespace

void PanelControler::onStart() {
    if (Image* fill = fILLER.get()) fill->setFillAmount(0);
    // The string matches the name given in declare; change both together.
    invoke("NoACTIVE", kDismissDelay);
}

void PanelControler::onFrame() {
    if (Image* fill = fILLER.get())
        fill->setFillAmount(fill->fillAmount + services().clock->deltaTime() * kFillPerSecond);
}

void PanelControler::NoACTIVE() { setShown(NOTHANKS, true); }

void PanelControler::declare(ClassDecl<PanelControler>& d) {
    d.field("fILLER", &PanelControler::fILLER)
        .field("NOTHANKS", &PanelControler::NOTHANKS)
        .method("NoACTIVE", &PanelControler::NoACTIVE);
}

THROTTLE_COMPONENT(PanelControler)
