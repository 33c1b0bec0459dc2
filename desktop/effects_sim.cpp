#include "desktop/effects_sim.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/render_components.h"
#include "platform/scene_object.h"
#include "platform/vehicle_controller.h"

namespace desktop {
namespace {

// A wheel lays rubber above this skid, and a new quad every this many metres.
constexpr float kSkidFrom = 0.15f, kSkidStep = 0.3f;
constexpr float kSkidWidth = 0.24f;
// Above the contact: the wheels touch the physics ground, the road surface is drawn a little higher.
constexpr float kSkidLift = 0.045f;
// At the full share: seconds a mark lasts and quads kept.
constexpr float kSkidLife = 16.0f;
constexpr std::size_t kSkidsFull = 6000;
// Metres in one frame that can only be a teleport, not driving.
constexpr float kJump = 25.0f;

std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A reproducible stream per particle: the emitter's seed and the particle's number.
struct Dice {
    std::uint64_t state;
    float next() {
        state = mix(state);
        return static_cast<float>(state >> 40) / static_cast<float>(1u << 24);
    }
    float between(float a, float b) { return a + (b - a) * next(); }
};

// A direction within `spreadDeg` of +z, evenly over the cap of the sphere.
Vector3 inCone(Dice& d, float spreadDeg) {
    float c = std::cos(std::clamp(spreadDeg, 0.0f, 180.0f) * mathf::degToRad);
    float z = d.between(c, 1.0f);
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    float phi = d.between(0.0f, 6.2831853f);
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Vector3 inShape(Dice& d, engine::ParticleShape shape, Vector3 size) {
    switch (shape) {
        case engine::ParticleShape::Point:
            return {};
        case engine::ParticleShape::Sphere: {
            Vector3 dir = inCone(d, 180.0f);
            return dir * (size.x * std::cbrt(d.next()));
        }
        case engine::ParticleShape::Box:
            return {d.between(-0.5f, 0.5f) * size.x, d.between(-0.5f, 0.5f) * size.y, d.between(-0.5f, 0.5f) * size.z};
    }
    return {};
}

}  // namespace

float EffectsSim::skidLife(float particleShare) { return kSkidLife * std::clamp(particleShare, 0.125f, 1.0f); }

std::size_t EffectsSim::skidCap(float particleShare) {
    // Marks are laid as fast at every share, so the count on the ground follows their life.
    return static_cast<std::size_t>(static_cast<float>(kSkidsFull) * skidLife(particleShare) / kSkidLife);
}

const EffectsSim::Emitter* EffectsSim::emitterOf(const engine::ParticleEffect& pe) const {
    auto it = emitters_.find(pe.lifeToken().get());
    return it == emitters_.end() ? nullptr : &it->second;
}

Vector3 EffectsSim::worldPosition(const Emitter& e, const Particle& p) {
    return e.look.localSpace ? e.position + e.rotation * p.position : p.position;
}

int EffectsSim::liveParticles() const {
    int n = 0;
    for (const auto& [pe, e] : emitters_) n += static_cast<int>(e.particles.size());
    return n;
}

void EffectsSim::emit(Emitter& e, const engine::ParticleEffect& pe, Vector3 from, Vector3 to, Quaternion q, int count,
                      bool spreadAlongPath, float dt, Vector3 carried) {
    for (int i = 0; i < count; ++i) {
        Dice d{e.seed ^ mix(++e.spawned)};
        // Spread over the frame: born along the emitter's path, already a little old.
        float t = spreadAlongPath ? (static_cast<float>(i) + d.next()) / static_cast<float>(count) : 1.0f;
        Particle p;
        if (pe.localSpace) {
            p.position = inShape(d, pe.shape, pe.shapeSize);
            p.velocity = inCone(d, pe.spread) * (pe.speed * d.between(0.7f, 1.3f));
        } else {
            p.position = from + (to - from) * t + q * inShape(d, pe.shape, pe.shapeSize);
            p.velocity = q * inCone(d, pe.spread) * (pe.speed * d.between(0.7f, 1.3f)) + carried;
        }
        p.life = std::max(0.01f, pe.lifetime * d.between(0.75f, 1.25f));
        p.size = pe.size * d.between(0.8f, 1.2f);
        p.seed = d.next();
        p.age = (1.0f - t) * dt;
        p.position = p.position + p.velocity * p.age;
        e.particles.push_back(p);
    }
}

void EffectsSim::update(const Scene& scene, float particleShare, float dt, float unscaledDt) {
    clock_ += dt;
    share_ = std::clamp(particleShare, 0.0f, 1.0f);
    ageParticles(dt, unscaledDt);
    all_.clear();
    vehicles_.clear();
    scene.allComponents(all_, false);
    for (Component* c : all_) {
        if (auto* pe = dynamic_cast<engine::ParticleEffect*>(c)) {
            Emitter& e = emitters_[pe->lifeToken().get()];
            if (!e.source.wasSet()) e.source = pe;
            follow(e, *pe, dt, unscaledDt);
        } else if (auto* v = dynamic_cast<const VehicleController*>(c); v && v->isActiveAndEnabled()) {
            vehicles_.push_back(v);
        }
    }
    // An emitter gone from the screen is forgotten once its last particle has died.
    for (auto it = emitters_.begin(); it != emitters_.end();)
        it = !it->second.seen && it->second.particles.empty() ? emitters_.erase(it) : std::next(it);
    laySkids();
}

void EffectsSim::ageParticles(float dt, float unscaledDt) {
    // The particles out move first: the ones born below are already as old as their place in the frame.
    for (auto& [pe, e] : emitters_) {
        e.seenBefore = e.seen;
        e.seen = false;
        const float step = e.look.unscaledTime ? unscaledDt : dt;
        if (step > 0) {
            const float keep = 1.0f / (1.0f + e.look.drag * step);
            for (Particle& p : e.particles) {
                p.age += step;
                p.velocity.y -= e.look.gravity * step;
                p.velocity = p.velocity * keep;
                p.position = p.position + p.velocity * step;
            }
            e.particles.erase(std::remove_if(e.particles.begin(), e.particles.end(),
                                             [](const Particle& p) { return p.age >= p.life; }),
                              e.particles.end());
        }
    }
}

void EffectsSim::follow(Emitter& e, engine::ParticleEffect& effect, float dt, float unscaledDt) {
    engine::ParticleEffect* pe = &effect;
    const float share = share_;
    // Missing last frame: hidden and shown again. Its particles stay; it starts afresh.
    if (e.placed && !e.seenBefore) {
        e.placed = false;
        e.plays = 0;
        e.carry = 0;
    }
    e.seen = true;
    e.look = {pe->color,        pe->endColor,  std::max(0.0f, pe->sizeGrowth), pe->gravity,
              pe->drag,         pe->stretch,   static_cast<int>(pe->sprite),   pe->additive,
              pe->unscaledTime, pe->localSpace};
    const float step = pe->unscaledTime ? unscaledDt : dt;
    const SceneObject& o = pe->gameObject();
    const Vector3 at = o.position();
    const Quaternion q = o.rotation();
    if (!e.placed) {
        // Same emitter, same particles: the seed comes from where it sits in the screen.
        e.seed = mix(std::hash<std::string>{}(o.path()));
        e.lastPosition = at;
        e.placed = true;
    }
    const Vector3 from = e.lastPosition;
    e.lastPosition = at;
    e.position = at;
    e.rotation = q;
    // A teleport is not a path: nothing is laid along a jump of many metres.
    const bool jumped = (at - from).sqrLength() > kJump * kJump;
    if (jumped)
        e.velocity = {};
    else if (step > 0)
        e.velocity = e.velocity + ((at - from) * (1.0f / step) - e.velocity) * (1.0f - std::exp(-step / 0.15f));
    if (!pe->isPlaying()) {
        e.carry = 0;
        e.plays = pe->playCount();
        return;
    }
    if (pe->playCount() != e.plays) {
        e.plays = pe->playCount();
        if (pe->burst > 0)
            emit(e, *pe, at, at, q, std::max(1, static_cast<int>(static_cast<float>(pe->burst) * share + 0.5f)), false,
                 0, {});
    }
    e.carry += pe->rate * pe->rateScale() * share * step;
    const int owed = static_cast<int>(e.carry);
    e.carry -= static_cast<float>(owed);
    const Vector3 carried = jumped || step <= 0 ? Vector3{} : (at - from) * (pe->inheritVelocity / step);
    if (owed > 0) emit(e, *pe, jumped ? at : from, at, q, owed, true, step, carried);
    const auto cap =
        static_cast<std::size_t>(std::max(1, static_cast<int>(static_cast<float>(pe->maxParticles) * share)));
    if (e.particles.size() > cap)
        e.particles.erase(e.particles.begin(),
                          e.particles.begin() + static_cast<std::ptrdiff_t>(e.particles.size() - cap));
}

void EffectsSim::laySkids() {
    const float life = skidLife(share_);
    while (!skids_.empty() && clock_ - skids_.front().born > life) skids_.pop_front();
    for (auto& [token, w] : wheels_) w.seen = false;

    for (const VehicleController* v : vehicles_) {
        const VehicleFeel f = v->feel();
        Wheels& wheels = wheels_[v->lifeToken().get()];
        if (!wheels.vehicle.wasSet()) wheels.vehicle = v;
        wheels.seen = true;
        for (int i = 0; i < 4; ++i) {
            Track& w = wheels.tracks[static_cast<std::size_t>(i)];
            const VehicleFeel::Wheel& wh = f.wheels[i];
            if (!wh.grounded || wh.skid < kSkidFrom) {
                w.marking = false;
                continue;
            }
            Vector3 across = wh.axle;
            across.y = 0;
            if (across.sqrLength() < 1e-4f) continue;
            across = across.normalized() * (kSkidWidth * 0.5f);
            const Vector3 centre = wh.contact + Vector3{0, kSkidLift, 0};
            const Vector3 l = centre - across, r = centre + across;
            if (!w.marking) {
                w.marking = true;
                w.left = l, w.right = r, w.strength = wh.skid;
                continue;
            }
            const Vector3 mid = (w.left + w.right) * 0.5f;
            const float moved = (centre - mid).length();
            if (moved < kSkidStep) continue;
            // A teleport starts a fresh mark; a fast car in a slow frame does not.
            if (moved > kJump) {
                w.left = l, w.right = r, w.strength = wh.skid;
                continue;
            }
            skids_.push_back({w.left, w.right, l, r, clock_, std::min(1.0f, 0.5f * (w.strength + wh.skid))});
            w.left = l, w.right = r, w.strength = wh.skid;
        }
    }
    // A vehicle hidden, disabled or destroyed stops its marks; one shown again starts new ones.
    for (auto it = wheels_.begin(); it != wheels_.end();) it = it->second.seen ? std::next(it) : wheels_.erase(it);
    const std::size_t cap = skidCap(share_);
    while (skids_.size() > cap) skids_.pop_front();
}

}  // namespace desktop
