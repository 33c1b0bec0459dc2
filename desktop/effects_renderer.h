// The GL drawing of the world-space effects: what EffectsSim (effects_sim.h)
// holds, as camera-facing billboards and ground ribbons, depth-tested
// against the world drawn before and never writing depth. Headless runs
// create neither and pay nothing.
#pragma once

#include <vector>

#include "desktop/effects_sim.h"
#include "desktop/mat4.h"
#include "platform/math.h"

class Scene;

namespace desktop {

class EffectsRenderer {
public:
    bool init();
    void shutdown();
    // Simulates by dt (scaled) / unscaledDt with the quality's share of the
    // particles and draws over the world already in the framebuffer, seen
    // through viewProj from eye.
    void draw(const Scene& scene, const Mat4& viewProj, Vector3 eye, int width, int height, float particleShare,
              float dt, float unscaledDt);
    const EffectsSim& sim() const { return sim_; }

private:
    void drawSkids(const Mat4& viewProj);
    void drawParticles(const Mat4& viewProj, Vector3 eye);

    EffectsSim sim_;
    unsigned particleProgram_ = 0, skidProgram_ = 0;
    unsigned particleVao_ = 0, particleVbo_ = 0, skidVao_ = 0, skidVbo_ = 0;
    int uPartViewProj_ = -1, uPartEye_ = -1, uSkidViewProj_ = -1;
    std::vector<float> scratch_;
    struct Order {
        float distance;
        Vector3 at;
        const EffectsSim::Particle* p;
        const EffectsSim::Emitter* emitter;
    };
    std::vector<Order> order_;
};

}  // namespace desktop
