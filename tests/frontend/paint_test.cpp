// A car's paint as the shipped screens carry it: the paint a player bought
// and chose is on the car wherever it is first shown in a run, and no paint
// on sale is a car's own factory colour.
#include <cstdio>
#include <string>
#include <vector>

#include "core/Keys.h"
#include "engine/screen_reader.h"
#include "frontend/Customization.h"
#include "frontend/PlayerCustomization.h"
#include "platform/render_material.h"
#include "platform/scene_object.h"
#include "tests/support/fixture.h"

namespace {

class PaintTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        std::vector<std::string> errors;
        ASSERT_TRUE(engine::registerContentScreens(rt->screens(), THROTTLE_SOURCE_DIR "/content", errors));
    }
    std::vector<PlayerCustomization*> cars() {
        std::vector<Component*> all;
        world().allComponents(all, true);
        std::vector<PlayerCustomization*> out;
        for (Component* c : all)
            if (auto* p = dynamic_cast<PlayerCustomization*>(c)) out.push_back(p);
        return out;
    }
    static std::string hex(Color c) {
        char b[10];
        std::snprintf(b, sizeof b, "#%02X%02X%02X", static_cast<int>(c.r * 255 + 0.5f),
                      static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f));
        return b;
    }
};

TEST_F(PaintTest, TheMenuCarWearsTheChosenPaintFromTheFirstFrameAfterARestart) {
    // An earlier run bought paint 3 for the menu's car and chose it; this run has not seen the garage.
    ASSERT_TRUE(rt->screens().switchTo("MainMenu"));
    SceneObject* show = world().find("Showroom/ShowCar");
    ASSERT_NE(show, nullptr);
    auto* car = show->getComponent<PlayerCustomization>();
    ASSERT_NE(car, nullptr);
    ASSERT_GT(car->paints.size(), 3u);
    // What the car is, kept: a relaunch builds the screen anew.
    const Color bought = car->paints[3], factory = car->defaultColor;
    const std::string material = car->paintMaterial;
    const int id = car->playerID;
    ASSERT_NE(hex(bought), hex(factory));
    prefs.setInt(Keys::PlayerColor(id), 3);
    prefs.setInt(Keys::colorPurchased(id, 3), Flags::boughtItem);
    ASSERT_TRUE(rt->relaunch("MainMenu"));
    frames(1);
    EXPECT_EQ(hex(materials.material(material).color()), hex(bought));

    // Back to the factory paint, chosen in the garage: the next run shows that.
    prefs.setInt(Keys::PlayerColor(id), 0);
    ASSERT_TRUE(rt->relaunch("MainMenu"));
    frames(1);
    EXPECT_EQ(hex(materials.material(material).color()), hex(factory));
}

TEST_F(PaintTest, NoPaintOnSaleIsACarsFactoryColourAndEveryScreenSellsTheSame) {
    ASSERT_TRUE(rt->screens().switchTo("PlayerSelection"));
    std::vector<Component*> all;
    world().allComponents(all, true);
    Customization* panel = nullptr;
    for (Component* c : all)
        if ((panel = dynamic_cast<Customization*>(c))) break;
    ASSERT_NE(panel, nullptr);
    const std::vector<PlayerCustomization*> garage = cars();
    ASSERT_GE(garage.size(), 6u);
    for (PlayerCustomization* car : garage) {
        ASSERT_EQ(car->paints.size(), panel->allColors.size()) << car->playerID;
        for (std::size_t k = 1; k < panel->allColors.size(); ++k) {
            EXPECT_EQ(hex(car->paints[k]), hex(panel->allColors[k])) << "car " << car->playerID << ", paint " << k;
            for (PlayerCustomization* other : garage)
                EXPECT_NE(hex(panel->allColors[k]), hex(other->defaultColor))
                    << "paint " << k << " on sale is the factory colour of car " << other->playerID;
        }
    }
}

}  // namespace
