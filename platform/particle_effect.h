// A particle emitter on an object (exhaust smoke, sparks, a spawned mover's
// trail). The rules look emitters up by this type; the runtime registers the
// concrete component under the name "ParticleEffect".
#pragma once

#include "platform/component.h"

class ParticleEffect : public Component {
public:
    // Starts emitting (again from the beginning when already playing).
    virtual void play() = 0;
    // Stops emitting; particles already out live their lifetime.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Scales the emission rate while playing: 1 as configured, 0 none. A
    // burst at play is not scaled. Kept across plays.
    virtual void setRateScale(float scale) { (void)scale; }
};
