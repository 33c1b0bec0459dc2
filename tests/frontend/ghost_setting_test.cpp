// The pause menu's ghost switch: stored, and its label says what is stored.
#include "core/Keys.h"
#include "frontend/GhostSetting.h"
#include "platform/ui_widgets.h"
#include "tests/support/fixture.h"

namespace {

class GhostSettingTest : public RuntimeTest {};

TEST_F(GhostSettingTest, TheSwitchFlipsTheStoredSettingAndItsLabel) {
    auto* button = object("Ghost");
    auto* label = add<Text>(object("Text", button));
    auto* ghost = add<GhostSetting>(button);
    ghost->label = label;
    start();
    EXPECT_EQ(label->text, "GHOST: ON") << "on until the player turns it off";
    EXPECT_FALSE(prefs.hasKey(Keys::ghostCars));
    ghost->Toggle();
    EXPECT_EQ(prefs.getInt(Keys::ghostCars, 1), 0);
    EXPECT_EQ(label->text, "GHOST: OFF");
    ghost->Toggle();
    EXPECT_EQ(prefs.getInt(Keys::ghostCars, 0), 1);
    EXPECT_EQ(label->text, "GHOST: ON");

    // A label shown again reads the stored setting.
    prefs.setInt(Keys::ghostCars, 0);
    button->setActive(false);
    button->setActive(true);
    EXPECT_EQ(label->text, "GHOST: OFF");
}

}  // namespace
