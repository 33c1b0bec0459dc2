// The world-space effects of the window host: the particles of every
// ParticleEffect on the screen and the skid marks vehicles leave.
//
// EffectsSim owns the simulation (spawning, ageing, motion, skid-mark
// ribbons) and needs no GL, so it runs in tests; EffectsRenderer draws what
// it holds as camera-facing billboards and ground ribbons, depth-tested
// against the world drawn before and never writing depth. Headless runs
// create neither and pay nothing.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "desktop/mat4.h"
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
    // Quality levels at or below this emit a quarter of the particles and
    // keep only short skid marks.
    static constexpr int kLowQuality = 1;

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
    void update(const Scene& scene, int qualityLevel, float dt, float unscaledDt);

    const std::unordered_map<const engine::ParticleEffect*, Emitter>& emitters() const { return emitters_; }
    const std::deque<SkidQuad>& skids() const { return skids_; }
    // Seconds a skid mark lasts at this quality; it fades over the last part.
    static float skidLife(int qualityLevel);
    float now() const { return clock_; }
    int liveParticles() const;
    // A particle's place in the world (local-space emitters carry theirs).
    static Vector3 worldPosition(const Emitter& e, const Particle& p);

private:
    void emit(Emitter& e, const engine::ParticleEffect& pe, Vector3 from, Vector3 to, Quaternion q, int count,
              bool spreadAlongPath, float dt, Vector3 carried);
    void laySkids(int qualityLevel);
    // Moves the particles already out and drops the dead.
    void ageParticles(float dt, float unscaledDt);
    // Follows one emitter of the screen this frame: its look, its place and what it owes.
    void follow(Emitter& e, engine::ParticleEffect* pe, float share, float dt, float unscaledDt);

    struct Track {
        bool marking = false;
        Vector3 left, right;
        float strength = 0;
        bool seen = false;
    };
    std::unordered_map<const engine::ParticleEffect*, Emitter> emitters_;
    std::unordered_map<const VehicleController*, std::array<Track, 4>> tracks_;
    std::deque<SkidQuad> skids_;
    std::vector<Component*> all_;  // the screen's components, gathered once a frame
    std::vector<const VehicleController*> vehicles_;
    float clock_ = 0;  // scaled game seconds since the first update
};

class EffectsRenderer {
public:
    bool init();
    void shutdown();
    // Simulates by dt (scaled) / unscaledDt and draws over the world already
    // in the framebuffer, seen through viewProj from eye.
    void draw(const Scene& scene, const Mat4& viewProj, Vector3 eye, int width, int height, int qualityLevel, float dt,
              float unscaledDt);
    const EffectsSim& sim() const { return sim_; }

private:
    void drawSkids(const Mat4& viewProj, int qualityLevel);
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
