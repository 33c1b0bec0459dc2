// The world-space effects of the window host, as a simulation: the
// particles of every ParticleEffect on the screen and the skid marks
// vehicles leave. No GL here, so tests run it headless; EffectsRenderer
// (effects_renderer.h) draws what it holds.
//
// Emitters and wheel tracks are keyed by their component's life token, not
// its address: a component destroyed and another made at the same address
// are two keys, and a destroyed one reads as gone through its Ref while its
// last particles live out.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/lifetime.h"
#include "platform/math.h"

class Component;
class Scene;
class VehicleController;

namespace engine {
class ParticleEffect;
}

namespace desktop {

class EffectsSim {
public:
    struct Particle {
        Vector3 position, velocity;
        float age = 0, life = 1, size = 0.2f, seed = 0;
    };
    // What an emitter's particles look like, copied each frame it exists so
    // particles outlive an emitter that is destroyed.
    struct Look {
        Color color, endColor;
        float sizeGrowth = 1, gravity = 0, drag = 0, stretch = 0;
        int sprite = 0;
        bool additive = false, unscaledTime = false, localSpace = false;
    };
    struct Emitter {
        Ref<engine::ParticleEffect> source;  // null once the component is gone
        // In birth order; in the emitter's frame (position, rotation) when the look is localSpace.
        std::vector<Particle> particles;
        Look look;
        float carry = 0;                 // fractional particles owed to the rate
        int plays = 0;                   // the emitter's play count already burst
        Vector3 lastPosition, velocity;  // the emitter's, smoothed over physics steps that come unevenly
        Vector3 position;
        Quaternion rotation;
        bool placed = false, seen = false, seenBefore = false;
        std::uint64_t seed = 0, spawned = 0;
    };
    // One quad of a skid-mark ribbon: corners a0 a1 at its start, b0 b1 at its end.
    struct SkidQuad {
        Vector3 a0, a1, b0, b1;
        float born = 0, strength = 1;
    };

    // Advances everything by dt seconds of scaled game time (unscaledDt for
    // emitters that play over a pause): spawns what the playing emitters
    // owe, ages and moves the particles, drops the dead, lays skid marks.
    // particleShare (0..1) is the quality's share of the particles; skid
    // marks last that share of their full life.
    void update(const Scene& scene, float particleShare, float dt, float unscaledDt);

    using Emitters = std::unordered_map<const LifeToken*, Emitter>;
    const Emitters& emitters() const { return emitters_; }
    // The simulation of this component's particles, or null when it has none.
    const Emitter* emitterOf(const engine::ParticleEffect& pe) const;
    const std::deque<SkidQuad>& skids() const { return skids_; }
    // Seconds a skid mark lasts at this particle share; it fades over the last part.
    static float skidLife(float particleShare);
    // How many skid quads are kept at most at this share.
    static std::size_t skidCap(float particleShare);
    float now() const { return clock_; }
    float share() const { return share_; }
    int liveParticles() const;
    // A particle's place in the world (local-space emitters carry theirs).
    static Vector3 worldPosition(const Emitter& e, const Particle& p);

private:
    void emit(Emitter& e, const engine::ParticleEffect& pe, Vector3 from, Vector3 to, Quaternion q, int count,
              bool spreadAlongPath, float dt, Vector3 carried);
    void laySkids();
    // Moves the particles already out and drops the dead.
    void ageParticles(float dt, float unscaledDt);
    // Follows one emitter of the screen this frame: its look, its place and what it owes.
    void follow(Emitter& e, engine::ParticleEffect& pe, float dt, float unscaledDt);

    struct Track {
        bool marking = false;
        Vector3 left, right;
        float strength = 0;
    };
    struct Wheels {
        Ref<const VehicleController> vehicle;
        std::array<Track, 4> tracks;
        bool seen = false;
    };
    Emitters emitters_;
    std::unordered_map<const LifeToken*, Wheels> wheels_;
    std::deque<SkidQuad> skids_;
    std::vector<Component*> all_;  // the screen's components, gathered once a frame
    std::vector<const VehicleController*> vehicles_;
    float clock_ = 0;  // scaled game seconds since the first update
    float share_ = 1;
};

}  // namespace desktop
