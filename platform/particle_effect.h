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
};
