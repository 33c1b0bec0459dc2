// The window host's effects simulation, headless: what the emitters of a
// screen put out and how long skid marks last.
#include "desktop/effects_sim.h"

#include <gtest/gtest.h>

#include <string>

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
        const EffectsSim::Emitter* e = sim.emitterOf(*pe);
        return e ? static_cast<int>(e->particles.size()) : 0;
    }
    // Frames of the game and of the simulation together, as the window host runs them.
    void run(EffectsSim& sim, float seconds, float share = 1, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            rt->frame(dt);
            sim.update(*services().scene, share, services().clock->deltaTime(), services().clock->unscaledDeltaTime());
        }
    }
};

TEST_F(EffectsSimTest, EmittersPutOutTheirRateTimesTheShareTheQualityGives) {
    struct Case {
        float share;
        int expected;
    };
    for (Case c : {Case{1, 100}, Case{0.5f, 50}, Case{0.25f, 25}}) {
        TearDown();
        SetUp();
        auto* pe = emitter("Smoke", 100, 10);
        start();
        EffectsSim sim;
        run(sim, 1.0f, c.share);
        EXPECT_NEAR(count(sim, pe), c.expected, 2) << "share " << c.share;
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
    for (const auto& p : sim.emitterOf(*pe)->particles) between += p.position.z > 0.5f && p.position.z < 9.5f;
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
        a.update(*services().scene, 1, 1.0f / 60, 1.0f / 60);
        b.update(*services().scene, 1, 1.0f / 60, 1.0f / 60);
    }
    const auto& pa = a.emitterOf(*pe)->particles;
    const auto& pb = b.emitterOf(*pe)->particles;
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
    const std::vector<EffectsSim::Particle> before = a.emitterOf(*pe)->particles;
    run(a, 0.5f);
    const auto& after = a.emitterOf(*pe)->particles;
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].position, before[i].position);
    EXPECT_NEAR(count(a, confetti), 30, 2);
}

TEST_F(EffectsSimTest, SkiddingWheelsLayMarksThatFadeAwayAndStayShortAtASmallShare) {
    for (float share : {1.0f, 0.25f}) {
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
            sim.update(*services().scene, share, 1.0f / 60, 1.0f / 60);
        }
        const std::size_t laid = sim.skids().size();
        // A wheel moves 1/6 m a frame and lays a quad once it has gone 0.3 m: every second frame.
        EXPECT_NEAR(static_cast<double>(laid), 2 * 30, 3) << "share " << share;
        for (const auto& q : sim.skids()) {
            EXPECT_NEAR((q.a1 - q.a0).length(), 0.24f, 1e-3f) << "a tyre's width across";
            EXPECT_GT(q.a0.y, 0.0f) << "just above the ground";
        }
        // Gripping again: no more marks; the laid ones last their life, then go.
        for (auto& w : v->f.wheels) w.skid = 0;
        const float life = EffectsSim::skidLife(share);
        run(sim, life - 1.5f, share);
        EXPECT_GT(sim.skids().size(), 0u) << "share " << share;
        EXPECT_LE(sim.skids().size(), laid);
        run(sim, 1.6f, share);
        EXPECT_EQ(sim.skids().size(), 0u) << "share " << share;
    }
    EXPECT_LT(EffectsSim::skidLife(0.25f), EffectsSim::skidLife(1));
    EXPECT_LT(EffectsSim::skidCap(0.25f), EffectsSim::skidCap(1));
}

// A destroyed emitter's particles live out under its own key while a new
// emitter, wherever the allocator puts it, starts its own: the old one is
// never taken for the new one, nor the new one for the old.
TEST_F(EffectsSimTest, ADestroyedEmitterLivesOutApartFromTheOneMadeAfterIt) {
    auto* first = emitter("Sparks", 0, 1.0f, 20);
    start();
    EffectsSim sim;
    run(sim, 0.1f);
    ASSERT_EQ(sim.liveParticles(), 20);
    first->gameObject().destroy();
    run(sim, 0.05f);
    ASSERT_EQ(sim.emitters().size(), 1u);
    EXPECT_FALSE(sim.emitters().begin()->second.source) << "the Ref reads as gone";
    EXPECT_EQ(sim.liveParticles(), 20) << "its particles live out";

    auto* second = emitter("Sparks", 0, 1.0f, 20);
    start();
    run(sim, 0.1f);
    EXPECT_EQ(sim.emitters().size(), 2u);
    EXPECT_EQ(count(sim, second), 20) << "a burst of its own, wherever it was made";
    EXPECT_EQ(sim.liveParticles(), 40);
    run(sim, 1.5f);
    EXPECT_EQ(sim.liveParticles(), 0);
    EXPECT_EQ(sim.emitters().size(), 1u) << "the destroyed one forgotten once its particles are gone";
    EXPECT_NE(sim.emitterOf(*second), nullptr) << "the one on the screen kept";
}

}  // namespace
