/*
 * Eases a needle picture towards the angle matching an image's fill. Enabling snaps it to the
 * current reading, so it never sweeps up from a stale one; each frame then closes part of the gap.
 */
#include "gameplay/DialNeedle.h"

#include <algorithm>
#include <cmath>

#include "platform/game_clock.h"
#include "platform/services.h"

// Clockwise turns lower the angle: by default half full gives 210 - 240 * 0.5 = 90, straight up.
float DialNeedle::angleFor(float fill) const { return restAngle - sweep * std::clamp(fill, 0.0f, 1.0f); }

void DialNeedle::onEnable() {
    Image* from = source.get();
    shown_ = from ? std::clamp(from->fillAmount, 0.0f, 1.0f) : 0.0f;
    if (Image* n = needle.get()) n->rotation = angleFor(shown_);
}

void DialNeedle::onFrame() {
    Image* n = needle.get();
    Image* from = source.get();
    if (!n || !from) return;
    const float wanted = std::clamp(from->fillAmount, 0.0f, 1.0f);
    // A needle has a little weight: it swings to a new reading instead of jumping.
    const float dt = services().clock ? services().clock->deltaTime() : 1.0f / 60.0f;
    // The exponential keeps the swing equal at any frame rate: rate 12 over 1/60 s closes about
    // 18% of the gap.
    const float k = followRate > 0 ? 1.0f - std::exp(-followRate * dt) : 1.0f;
    shown_ += (wanted - shown_) * k;
    n->rotation = angleFor(shown_);
}

void DialNeedle::declare(ClassDecl<DialNeedle>& d) {
    d.field("source", &DialNeedle::source)
        .field("needle", &DialNeedle::needle)
        .field("restAngle", &DialNeedle::restAngle)
        .field("sweep", &DialNeedle::sweep)
        .field("followRate", &DialNeedle::followRate);
}

THROTTLE_COMPONENT(DialNeedle)
