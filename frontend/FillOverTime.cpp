/*
 * Enabling restarts the count from zero; each frame then adds the clock's delta and sets the fill
 * from the total.
 */
#include "frontend/FillOverTime.h"

#include <algorithm>

#include "platform/game_clock.h"
#include "platform/services.h"

void FillOverTime::onEnable() {
    elapsed_ = 0;
    if (Image* b = bar.get()) b->setFillAmount(0);
}

void FillOverTime::onFrame() {
    Image* b = bar.get();
    if (!b) return;
    elapsed_ += services().clock ? services().clock->deltaTime() : 0.0f;
    // At 1.5 of 6 seconds the fill is 0.25; a zero or negative duration skips the division and
    // shows full.
    b->setFillAmount(seconds > 0 ? std::min(1.0f, elapsed_ / seconds) : 1.0f);
}

void FillOverTime::declare(ClassDecl<FillOverTime>& d) {
    d.field("bar", &FillOverTime::bar).field("seconds", &FillOverTime::seconds);
}

THROTTLE_COMPONENT(FillOverTime)
