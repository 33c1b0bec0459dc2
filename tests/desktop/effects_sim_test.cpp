// The window host's effects simulation, headless: what the emitters of a
// screen put out and how long skid marks last.
#include <gtest/gtest.h>

#include <string>

#include "desktop/effects_renderer.h"
#include "engine/render_components.h"
#include "platform/game_clock.h"
#include "platform/services.h"
#include "platform/vehicle_controller.h"
#include "presentation/changeEffects.h"
#include "tests/support/fixture.h"

namespace {

using desktop::EffectsSim;

// A vehicle that reports what the test sets.
class SkiddingVehicle : public VehicleController {
public:
    VehicleFeel f;
    float fuel() const override { return 1; }
    void setFuel(float) override {}
    float fuelCapacity() const override { return 1; }
    float fuelInput() const override { return 1; }
    float speed() const override { return 10; }
    float maxSpeed() const override { return 40; }
    void startEngine() override {}
    void killEngine() override {}
    bool engineRunning() const override { return true; }
    void transport(Vector3, Quaternion) override {}
    void setInputs(float, float, float) override {}
    void clearInputs() override {}
    VehicleFeel feel() const override { return f; }
};

class EffectsSimTest : public RuntimeTest {
protected:
    engine::ParticleEffect* emitter(const std::string& name, float rate, float lifetime, int burst = 0) {
        auto* pe = add<engine::ParticleEffect>(object(name));
        pe->rate = rate;
        pe->lifetime = lifetime;
        pe->burst = burst;
        pe->speed = 3;
        pe->maxParticles = 1000;
        return pe;
    }
    static int count(const EffectsSim& sim, const engine::ParticleEffect* pe) {
        auto it = sim.emitters().find(pe);
        return it == sim.emitters().end() ? 0 : static_cast<int>(it->second.particles.size());
    }
    // Frames of the game and of the simulation together, as the window host runs them.
    void run(EffectsSim& sim, float seconds, int quality = 4, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            rt->frame(dt);
            sim.update(*services().scene, quality, services().clock->deltaTime(),
                       services().clock->unscaledDeltaTime());
        }
    }
};

TEST_F(EffectsSimTest, EmittersPutOutTheirRateAndAQuarterOfItAtLowQuality) {
    struct Case {
        int quality;
        int expected;
    };
    for (Case c : {Case{4, 100}, Case{3, 100}, Case{EffectsSim::kLowQuality, 25}}) {
        TearDown();
        SetUp();
        auto* pe = emitter("Smoke", 100, 10);
        start();
        EffectsSim sim;
        run(sim, 1.0f, c.quality);
        EXPECT_NEAR(count(sim, pe), c.expected, 2) << "quality " << c.quality;
    }
}

TEST_F(EffectsSimTest, StoppedEmittersLetTheirParticlesLiveOutAndBurstsComeOncePerPlay) {
    auto* smoke = emitter("Smoke", 60, 0.5f);
    auto* sparks = emitter("Sparks", 0, 5, 30);
    sparks->playOnEnable = false;
    start();
    EffectsSim sim;
    run(sim, 1.0f);
    EXPECT_NEAR(count(sim, smoke), 30, 3) << "half a second of particles alive at a time";
    EXPECT_EQ(count(sim, sparks), 0) << "not played yet";

    smoke->stop();
    sparks->play();
    run(sim, 0.25f);
    EXPECT_GT(count(sim, smoke), 5) << "the last ones still fade out";
    EXPECT_EQ(count(sim, sparks), 30) << "one burst";
    run(sim, 0.5f);
    EXPECT_EQ(count(sim, smoke), 0);
    EXPECT_EQ(count(sim, sparks), 30) << "no second burst without a second play";
    sparks->play();
    run(sim, 0.1f);
    EXPECT_EQ(count(sim, sparks), 60);
}

// The effect browser shows a fresh copy of a template at each replay: each
// copy bursts, even where it takes the place a destroyed one had.
TEST_F(EffectsSimTest, EveryReplayInTheEffectBrowserBurstsAgain) {
    auto* templates = object("Templates", nullptr, false);
    auto* pe = add<engine::ParticleEffect>(object("Sparks", templates));
    pe->rate = 0;
    pe->burst = 20;
    pe->lifetime = 30;
    auto* browser = add<changeEffects>(object("Browser"));
    browser->effects.push_back(&pe->gameObject());
    start();
    EffectsSim sim;
    run(sim, 0.1f);
    EXPECT_EQ(sim.liveParticles(), 20);
    for (int replay = 1; replay <= 4; ++replay) {
        browser->RefreshEffect();
        run(sim, 0.1f);
        EXPECT_EQ(sim.liveParticles(), 20 * (replay + 1)) << "replay " << replay;
    }
}

// An emitter hidden and moved (a car put back on the road) starts where it
// is shown again: nothing is laid along the way it never travelled.
TEST_F(EffectsSimTest, AnEmitterShownAgainEmitsFromItsNewPlaceOnly) {
    auto* pe = emitter("Exhaust", 120, 30);
    pe->speed = 0;
    start();
    EffectsSim sim;
    run(sim, 0.5f);
    pe->gameObject().setActive(false);
    run(sim, 0.1f);
    pe->gameObject().setPosition({0, 0, 10});
    pe->gameObject().setActive(true);
    run(sim, 0.1f);
    int between = 0;
    for (const auto& p : sim.emitters().at(pe).particles) between += p.position.z > 0.5f && p.position.z < 9.5f;
    EXPECT_EQ(between, 0);
}

TEST_F(EffectsSimTest, TheSameScreenGivesTheSameParticlesAndAPauseFreezesThem) {
    auto* pe = emitter("Dust", 40, 3);
    pe->spread = 60;
    pe->gravity = 2;
    start();
    EffectsSim a, b;
    for (int i = 0; i < 60; ++i) {
        rt->frame(1.0f / 60);
        a.update(*services().scene, 4, 1.0f / 60, 1.0f / 60);
        b.update(*services().scene, 4, 1.0f / 60, 1.0f / 60);
    }
    const auto& pa = a.emitters().at(pe).particles;
    const auto& pb = b.emitters().at(pe).particles;
    ASSERT_EQ(pa.size(), pb.size());
    ASSERT_GT(pa.size(), 30u);
    for (std::size_t i = 0; i < pa.size(); ++i) ASSERT_EQ(pa[i].position, pb[i].position) << "particle " << i;
    EXPECT_NE(pa[0].velocity, pa[1].velocity) << "but each particle its own way";

    // Paused: nothing spawns and nothing moves; an emitter on real time plays on.
    auto* confetti = add<engine::ParticleEffect>(object("Confetti"));
    confetti->unscaledTime = true;
    confetti->rate = 60;
    start();
    services().clock->setTimeScale(0);
    const std::vector<EffectsSim::Particle> before = a.emitters().at(pe).particles;
    run(a, 0.5f);
    const auto& after = a.emitters().at(pe).particles;
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].position, before[i].position);
    EXPECT_NEAR(count(a, confetti), 30, 2);
}

TEST_F(EffectsSimTest, SkiddingWheelsLayMarksThatFadeAwayAndStayShortAtLowQuality) {
    for (int quality : {4, EffectsSim::kLowQuality}) {
        TearDown();
        SetUp();
        auto* car = object("Car");
        auto* v = add<SkiddingVehicle>(car);
        start();
        EffectsSim sim;
        // Sliding along +z at 10 m/s for a second on its two rear wheels.
        for (int i = 0; i < 60; ++i) {
            for (int w = 2; w < 4; ++w) {
                v->f.wheels[w] = {true, {w == 2 ? -0.8f : 0.8f, 0, i * 10.0f / 60}, {1, 0, 0}, 0.9f};
            }
            rt->frame(1.0f / 60);
            sim.update(*services().scene, quality, 1.0f / 60, 1.0f / 60);
        }
        const std::size_t laid = sim.skids().size();
        // A wheel moves 1/6 m a frame and lays a quad once it has gone 0.3 m: every second frame.
        EXPECT_NEAR(static_cast<double>(laid), 2 * 30, 3) << "quality " << quality;
        for (const auto& q : sim.skids()) {
            EXPECT_NEAR((q.a1 - q.a0).length(), 0.24f, 1e-3f) << "a tyre's width across";
            EXPECT_GT(q.a0.y, 0.0f) << "just above the ground";
        }
        // Gripping again: no more marks; the laid ones last their life, then go.
        for (auto& w : v->f.wheels) w.skid = 0;
        const float life = EffectsSim::skidLife(quality);
        run(sim, life - 1.5f, quality);
        EXPECT_GT(sim.skids().size(), 0u) << "quality " << quality;
        EXPECT_LE(sim.skids().size(), laid);
        run(sim, 1.6f, quality);
        EXPECT_EQ(sim.skids().size(), 0u) << "quality " << quality;
    }
    EXPECT_LT(EffectsSim::skidLife(EffectsSim::kLowQuality), EffectsSim::skidLife(4));
}

}  // namespace
