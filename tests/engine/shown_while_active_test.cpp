#include "engine/shown_while_active.h"

#include "tests/support/fixture.h"

// The HUD piece follows the level that carries the component: shown with it,
// hidden with it, untouched by the levels left inactive.
TEST_F(RuntimeTest, ShownWhileActiveFollowsItsObject) {
    auto* gauge = object("Gauge", nullptr, false);
    auto* played = object("Played", nullptr, false);
    auto* other = object("Other", nullptr, false);
    add<engine::ShownWhileActive>(played)->objects = {Ref<SceneObject>(gauge)};
    add<engine::ShownWhileActive>(other)->objects = {Ref<SceneObject>(gauge)};
    start();
    frames(1);
    EXPECT_FALSE(gauge->activeSelf()) << "no level is active yet";

    played->setActive(true);
    frames(1);
    EXPECT_TRUE(gauge->activeSelf());

    other->destroy();  // a level never played goes away without touching the gauge
    frames(1);
    EXPECT_TRUE(gauge->activeSelf());

    played->setActive(false);
    frames(1);
    EXPECT_FALSE(gauge->activeSelf());
}

TEST_F(RuntimeTest, ShownWhileActiveSkipsObjectsAlreadyGone) {
    auto* gauge = object("Gauge", nullptr, false);
    auto* level = object("Level", nullptr, false);
    add<engine::ShownWhileActive>(level)->objects = {Ref<SceneObject>(gauge), Ref<SceneObject>()};
    start();
    gauge->destroy();
    frames(1);
    level->setActive(true);  // must not reach the destroyed gauge
    frames(1);
    SUCCEED();
}
