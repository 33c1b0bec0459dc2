/*
 * Checks what render components report after changes to their state: which camera a world draws,
 * what colour a mesh renderer draws with, and whether a particle effect is playing. Each test adds
 * components to objects of the fixture's world, sets their fields, calls start() and then changes
 * the enabled, active or material state before it asks again.
 */
#include "engine/render_components.h"

#include "platform/render_material.h"
#include "tests/support/fixture.h"

namespace {

class RenderComponentsTest : public RuntimeTest {};

TEST_F(RenderComponentsTest, TheActiveCameraOfHighestDepthIsDrawn) {
    auto* menu = add<engine::Camera>(object("MenuCamera"));
    auto* garage = add<engine::Camera>(object("GarageCamera"));
    auto* hidden = add<engine::Camera>(object("Hidden", nullptr, false));
    auto* same = add<engine::Camera>(object("SameDepth"));
    menu->depth = 0;
    garage->depth = 2;
    hidden->depth = 5;
    same->depth = 2;
    start();
    EXPECT_EQ(engine::Camera::drawn(world()), garage) << "highest depth, first among equals, hidden ones skipped";
    garage->setEnabled(false);
    EXPECT_EQ(engine::Camera::drawn(world()), same);
    // With garage still disabled, taking out same and menu leaves no camera to choose, and the
    // answer is then null.
    same->gameObject().setActive(false);
    menu->gameObject().destroy();
    frames(1);
    EXPECT_EQ(engine::Camera::drawn(world()), nullptr);
}

TEST_F(RenderComponentsTest, ANamedMaterialCarriesItsPaintToEveryRenderer) {
    auto* body = add<engine::MeshRenderer>(object("Body"));
    auto* door = add<engine::MeshRenderer>(object("Door"));
    auto* wheel = add<engine::MeshRenderer>(object("Wheel"));
    body->material = door->material = "CarPaint";
    wheel->color = Color::black();
    start();
    // The colour is set after start(), so a renderer cannot have copied it earlier; wheel names no
    // material and draws its own color.
    materials.material("CarPaint").setColor(Color::red());
    EXPECT_EQ(body->drawColor(), Color::red());
    EXPECT_EQ(door->drawColor(), Color::red());
    EXPECT_EQ(wheel->drawColor(), Color::black());
    EXPECT_TRUE(wheel->visible());
    wheel->setEnabled(false);
    EXPECT_FALSE(wheel->visible());
}

TEST_F(RenderComponentsTest, ParticleEffectPlaysOnEnableUntilStoppedOrHidden) {
    auto* smoke = object("Smoke");
    auto* fx = add<engine::ParticleEffect>(smoke);
    auto* sparks = add<engine::ParticleEffect>(object("Sparks"));
    sparks->playOnEnable = false;
    start();
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_FALSE(sparks->isPlaying());
    fx->stop();
    EXPECT_FALSE(fx->isPlaying());
    // Thirty frames of 1/60 s bring the clock to 0.5 s, which the replay must report as its start.
    frames(30);
    ASSERT_TRUE(callMethod(*fx, "play", CallArg::none()));
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_NEAR(fx->startedAt(), 0.5, 1e-3);
    smoke->setActive(false);
    EXPECT_FALSE(fx->isPlaying());
}

}  // namespace
