/*
 * Exercises the customisation panel of a garage that holds one vehicle: previewing, buying and
 * leaving. The panel's update methods fit a part or paint at once, store the choice if the item is
 * free or bought, and otherwise show a buy button; the buy methods take the coins and write both
 * the purchase and the choice. The vehicle refits its stored choices from prefs when it is
 * enabled, and backBtn() brings them back after a preview. Stored state therefore has to be in
 * prefs before start(), and open() follows once the vehicle has been shown.
 */
#include "frontend/Customization.h"

#include <functional>
#include <string>
#include <vector>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "engine/object_actions.h"
#include "frontend/PlayerCustomization.h"
#include "frontend/PlayerSelection.h"
#include "platform/render_material.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

constexpr int kVehicle = 3;
// Grey differs from each entry of kColours, so a check can tell the factory paint from the white
// at index 0.
const Color kFactory{0.5f, 0.5f, 0.5f, 1};
// Index 1 is the paint the tests store as the owned choice and index 2 the one they preview, so
// the two must stay different.
const std::vector<Color> kColours{Color::white(), Color::red(), {0, 1, 0, 1}, {0, 0, 1, 1}};

// The members are public because the purchase table's lambdas reach them through a
// CustomizationTest&, which protected access from a derived test class would not allow. The
// pointers belong to the world that buildScreen() filled, so it has to run again after
// freshCase().
class CustomizationTest : public FrontendTest {
public:
    PlayerSelection* garage = nullptr;
    PlayerCustomization* car = nullptr;
    Customization* panel = nullptr;
    engine::Object* panelObj = nullptr;
    engine::Object* camera = nullptr;

    // A garage with one vehicle (id 3: two wheel entries of three tyre
    // designs, three spoilers, three decals) and its hidden customisation
    // panel, whose back button event hides the panel again.
    void buildScreen(int colourItems = 4) {
        // Without a sound manager no click is recorded, and the click count in the out-of-range
        // test would hold whatever the panel did.
        addSound();
        auto* root = object("Garage");
        garage = add<PlayerSelection>(root);
        camera = object("Camera", root);
        garage->mainCamera = camera;
        auto* rest = object("Rest", root);
        // The rest pose and the spoiler pose both lie on the z axis, so the camera test can follow
        // a single coordinate between -10 and 8.
        rest->setLocalPosition({0, 0, -10});
        garage->cameraDefaultPosition = rest;
        auto* model = object("Car", root);
        car = add<PlayerCustomization>(model);
        car->playerID = kVehicle;
        car->defaultColor = kFactory;
        // Two wheel entries let tyre() notice a change that reached one of them and not the other.
        for (int w = 0; w < 2; ++w) {
            TyresModel t;
            t.name = "wheels" + std::to_string(w);
            for (int k = 0; k < 3; ++k)
                t.Models.emplace_back(object("Tyre" + std::to_string(w) + std::to_string(k), model));
            car->tyres.push_back(t);
        }
        // The parts are built shown, so a check for "none fitted" passes only if the vehicle has
        // hidden them itself.
        for (int k = 0; k < 3; ++k) {
            car->spoilers.emplace_back(object("Spoiler" + std::to_string(k), model));
            car->decals.emplace_back(object("Decal" + std::to_string(k), model));
        }
        PlayerAttributes a;
        a.playerID = kVehicle;
        a.PlayerObject = model;
        garage->Players.push_back(a);
        garage->Lock.emplace_back(object("Lock", root));

        // Built hidden so that start() does not open the panel; open() does that when the vehicle
        // is already up.
        panelObj = object("Panel", nullptr, false);
        panel = add<Customization>(panelObj);
        auto* hide = add<engine::ObjectActions>(panelObj);
        garage->backtoPlayerSelection.add(wire(hide, "Hide"));
        panel->defaultColor = add<Image>(object("Swatch", panelObj));
        panel->allColors = kColours;
        // The default count of 4 keeps kColours as it is. A larger count pads with black: 13 adds
        // nine entries, which makes index 12 valid.
        panel->allColors.resize(static_cast<std::size_t>(colourItems), Color::black());
        auto items = [&](const char* kind, std::vector<Ref<SceneObject>>& list, int n) {
            // "Free" is the authored text, so a label that still reads "Free" is one the panel did
            // not write.
            for (int i = 0; i < n; ++i) list.emplace_back(labelled(kind + std::to_string(i), panelObj, "Free"));
        };
        items("Colour", panel->UI_ColorsObj, colourItems);
        items("Tyre", panel->UI_TyresObj, 3);
        items("Spoiler", panel->UI_SpoilersObj, 3);
        items("Decal", panel->UI_DecalsObj, 3);
        // Two materials for the one vehicle, so tests can see that a paint reaches the trim as
        // well as the body.
        panel->Players.push_back(playerStats{{"car3_body", "car3_trim"}});
        panel->insufficentCash = object("NoCash", panelObj, false);
        panel->successfullyPurchased = object("Bought", panelObj, false);
        panel->buyColorsBtn = object("BuyColour", panelObj, false);
        panel->buyTyresBtn = object("BuyTyre", panelObj, false);
        panel->buySpoilerBtn = object("BuySpoiler", panelObj, false);
        panel->buyDecalsBtn = object("BuyDecal", panelObj, false);
        // The two bars start in the opposite state to the one expected after opening, so the check
        // sees both of them change.
        panel->colorBar = object("ColourBar", panelObj, false);
        panel->tyreBar = object("TyreBar", panelObj, true);
        auto pose = [&](const char* n, Vector3 p) {
            auto* o = object(n, root);
            o->setLocalPosition(p);
            return o;
        };
        panel->cameraColorPosition = pose("ColourPose", {8, 0, 0});
        panel->cameraTyrePosition = pose("TyrePose", {0, 8, 0});
        panel->cameraSpoilerPosition = pose("SpoilerPose", {0, 0, 8});
        panel->cameraDecalsPosition = pose("DecalPose", {-8, 0, 0});
    }
    // The frame after activation lets the panel do its first per-frame work before a test calls
    // into it.
    void open() {
        panelObj->setActive(true);
        frames(1);
    }
    Color paint(const char* material = "car3_body") { return materials.material(material).color(); }
    // Index of the one shown design of a list, -1 for none, -2 for several.
    static int fitted(const std::vector<Ref<SceneObject>>& parts) {
        int found = -1;
        // With designs 0, 1 and 2 all shown, found goes from -1 to 0 and then to -2, where it
        // stays for the rest of the list.
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i]->activeSelf()) found = found == -1 ? static_cast<int>(i) : -2;
        return found;
    }
    // Gives the design both wheel entries agree on. If one shows design 2 and the other design 1
    // the result is -3, a value fitted() cannot return, so a split set fails any comparison.
    int tyre() const {
        int a = fitted(car->tyres[0].Models), b = fitted(car->tyres[1].Models);
        return a == b ? a : -3;
    }
};

TEST_F(CustomizationTest, AFreshVehicleHasStandardTyresNoSpoilerAndNoDecal) {
    buildScreen();
    start();
    frames(1);
    EXPECT_EQ(tyre(), 0);
    EXPECT_EQ(fitted(car->spoilers), -1);
    EXPECT_EQ(fitted(car->decals), -1);
    EXPECT_EQ(PlayerCustomization::instance.get(), car);

    open();
    // Choosing item 0 stores 0 without a purchase. That is a different state from nothing stored,
    // which the checks above show as no spoiler and no decal.
    panel->updateSpoiler(0);
    panel->updateDecals(0);
    EXPECT_FALSE(shown(panel->buySpoilerBtn.get())) << "item 0 is free";
    EXPECT_EQ(prefs.getInt(Keys::PlayerSpoilers(kVehicle), -1), 0);
    // Switching the vehicle off and on makes it read prefs again, so the checks below see the
    // stored choice and not what the panel left fitted.
    car->gameObject().setActive(false);
    car->gameObject().setActive(true);
    EXPECT_EQ(fitted(car->spoilers), 0) << "a stored 0 shows the first spoiler";
    EXPECT_EQ(fitted(car->decals), 0);
}

TEST_F(CustomizationTest, PreviewsAreDroppedOnBackAndTheStoredChoicesComeBack) {
    // Written before buildScreen() and start(), because the vehicle applies its stored choices
    // when it is first shown. Each choice also gets its bought flag, which makes item 1 an owned
    // item.
    prefs.setInt(Keys::PlayerColor(kVehicle), 1);
    prefs.setInt(Keys::PlayerTyres(kVehicle), 1);
    prefs.setInt(Keys::PlayerSpoilers(kVehicle), 1);
    prefs.setInt(Keys::PlayerDecals(kVehicle), 1);
    for (auto key : {Keys::colorPurchased(kVehicle, 1), Keys::tyrePurchased(kVehicle, 1),
                     Keys::spoilerPurchased(kVehicle, 1), Keys::decalsPurchased(kVehicle, 1)})
        prefs.setInt(key, Flags::boughtItem);
    buildScreen();
    start();
    frames(1);
    EXPECT_EQ(paint(), Color::red()) << "the stored paint goes on when the vehicle is first shown";
    open();

    panel->updateColor(2);
    panel->updateTyres(2);
    panel->updateSpoiler(2);
    panel->updateDecals(2);
    EXPECT_EQ(paint("car3_trim"), kColours[2]);
    EXPECT_EQ(tyre(), 2);
    EXPECT_EQ(fitted(car->spoilers), 2);
    EXPECT_EQ(fitted(car->decals), 2);
    for (auto& b : {panel->buyColorsBtn, panel->buyTyresBtn, panel->buySpoilerBtn, panel->buyDecalsBtn})
        EXPECT_TRUE(shown(b.get())) << b->name();
    EXPECT_EQ(prefs.getInt(Keys::PlayerTyres(kVehicle), 0), 1) << "an unbought preview is not stored";

    // Each category falls from the previewed 2 to the stored 1. The call also raises the garage's
    // back event, which hides the panel and lets the garage move the camera again.
    panel->backBtn();
    EXPECT_EQ(paint(), Color::red());
    EXPECT_EQ(paint("car3_trim"), Color::red());
    EXPECT_EQ(tyre(), 1);
    EXPECT_EQ(fitted(car->spoilers), 1);
    EXPECT_EQ(fitted(car->decals), 1);
    EXPECT_FALSE(panelObj->activeSelf()) << "the garage's back event closes the panel";
    EXPECT_TRUE(garage->defaultPosition);
}

TEST_F(CustomizationTest, AnItemCostsExactlyOneHundredCoins) {
    // One row per item category, so the same purchase steps run over each. The functions take the
    // panel as an argument because buildScreen() makes a new one for each case, and a captured
    // pointer would be left over from the last.
    struct Kind {
        const char* name;
        std::function<void(Customization&)> preview, buy;
        std::string purchaseKey, choiceKey;
        std::function<Ref<SceneObject>(Customization&)> buyButton;
        std::function<int(CustomizationTest&)> fittedNow;
        std::function<std::vector<Ref<SceneObject>>&(Customization&)> items;
    };
    // Each row previews item 2. The paint row turns a colour match into 2, so the single
    // expectation on fittedNow fits the four rows.
    const std::vector<Kind> kinds{
        {"paint", [](Customization& p) { p.updateColor(2); }, [](Customization& p) { p.buyColor(); },
         Keys::colorPurchased(kVehicle, 2), Keys::PlayerColor(kVehicle),
         [](Customization& p) { return p.buyColorsBtn; },
         [](CustomizationTest& t) { return t.paint() == kColours[2] ? 2 : -1; },
         [](Customization& p) -> std::vector<Ref<SceneObject>>& { return p.UI_ColorsObj; }},
        {"tyres", [](Customization& p) { p.updateTyres(2); }, [](Customization& p) { p.buyTyres(); },
         Keys::tyrePurchased(kVehicle, 2), Keys::PlayerTyres(kVehicle), [](Customization& p) { return p.buyTyresBtn; },
         [](CustomizationTest& t) { return t.tyre(); },
         [](Customization& p) -> std::vector<Ref<SceneObject>>& { return p.UI_TyresObj; }},
        {"spoiler", [](Customization& p) { p.updateSpoiler(2); }, [](Customization& p) { p.buySpoiler(); },
         Keys::spoilerPurchased(kVehicle, 2), Keys::PlayerSpoilers(kVehicle),
         [](Customization& p) { return p.buySpoilerBtn; }, [](CustomizationTest& t) { return fitted(t.car->spoilers); },
         [](Customization& p) -> std::vector<Ref<SceneObject>>& { return p.UI_SpoilersObj; }},
        {"decal", [](Customization& p) { p.updateDecals(2); }, [](Customization& p) { p.buyDecals(); },
         Keys::decalsPurchased(kVehicle, 2), Keys::PlayerDecals(kVehicle),
         [](Customization& p) { return p.buyDecalsBtn; }, [](CustomizationTest& t) { return fitted(t.car->decals); },
         [](Customization& p) -> std::vector<Ref<SceneObject>>& { return p.UI_DecalsObj; }},
    };
    for (const Kind& k : kinds)
        for (int coins : {100, 99}) {
            SCOPED_TRACE(std::string(k.name) + " with " + std::to_string(coins));
            // The fresh device drops the purchase made with 100 coins; otherwise the 99-coin case
            // would find item 2 already bought.
            freshCase();
            SaveData::instance->setCoins(coins);
            buildScreen();
            start();
            frames(1);
            open();
            k.preview(*panel);
            k.buy(*panel);
            // With 100 coins the balance drops to 0 and both keys are written. With 99 it stays
            // 99, neither key is written, and the buy button stays up for another try.
            bool enough = coins >= 100;
            EXPECT_EQ(SaveData::instance->Coins(), enough ? 0 : coins);
            EXPECT_EQ(prefs.getInt(k.purchaseKey, 0), enough ? 2 : 0);
            // The 2 here is the chosen item's index, while the 2 above is the bought flag. Falling
            // back to -1 keeps a missing key apart from a stored 0, which would mean the first
            // item.
            EXPECT_EQ(prefs.hasKey(k.choiceKey) ? prefs.getInt(k.choiceKey, 0) : -1, enough ? 2 : -1);
            EXPECT_EQ(shown(panel->insufficentCash.get()), !enough);
            EXPECT_EQ(shown(panel->successfullyPurchased.get()), enough);
            EXPECT_EQ(shown(k.buyButton(*panel).get()), !enough);
            EXPECT_EQ(labelOf(k.items(*panel)[2].get()), enough ? "Purchased" : "Price:100");
            EXPECT_EQ(k.fittedNow(*this), 2) << "the preview stays fitted either way";
        }
}

TEST_F(CustomizationTest, LabelsStartAtItemOneAndComposedKeysAreShared) {
    // The vehicle and item digits run together in the key, so 3 with 12 and 31 with 2 both read 3,
    // 1, 2.
    EXPECT_EQ(Keys::colorPurchased(3, 12), Keys::colorPurchased(31, 2));
    prefs.setInt(Keys::colorPurchased(31, 2), Flags::boughtItem);  // bought for vehicle 31
    // Even a bought flag on tyre 0 leaves its label alone, since labelling starts at index 1.
    prefs.setInt(Keys::tyrePurchased(kVehicle, 0), Flags::boughtItem);
    prefs.setInt(Keys::spoilerPurchased(kVehicle, 1), 1);  // only 2 means bought
    buildScreen(13);
    start();
    frames(1);
    open();
    EXPECT_EQ(labelOf(panel->UI_ColorsObj[0].get()), "Free");
    EXPECT_EQ(labelOf(panel->UI_TyresObj[0].get()), "Free") << "item 0 is never labelled";
    EXPECT_EQ(labelOf(panel->UI_ColorsObj[1].get()), "Price:100");
    EXPECT_EQ(labelOf(panel->UI_ColorsObj[12].get()), "Purchased")
        << "vehicle 3 item 12 shares vehicle 31 item 2's key";
    EXPECT_EQ(labelOf(panel->UI_SpoilersObj[1].get()), "Price:100");
    panel->updateColor(12);
    // The shared key makes item 12 count as bought, so no buy button appears and the choice is
    // stored straight away.
    EXPECT_FALSE(shown(panel->buyColorsBtn.get()));
    EXPECT_EQ(prefs.getInt(Keys::PlayerColor(kVehicle), 0), 12);
}

TEST_F(CustomizationTest, EachTabDrivesTheCameraToItsPoseAndOnlyThePanelDrivesItWhileOpen) {
    buildScreen();
    // Set beforehand so that opening the panel has something to clear.
    garage->defaultPosition = true;
    start();
    frames(1);
    open();
    EXPECT_FALSE(garage->defaultPosition) << "opening the panel stops the garage's rest-pose step";
    EXPECT_TRUE(panel->colorBar->activeSelf());
    EXPECT_FALSE(panel->tyreBar->activeSelf());
    struct Tab {
        const char* name;
        std::function<void(Customization&)> select;
        Vector3 pose;
    };
    // "colors" comes last because the panel already opens with the colour bar showing; from the
    // decal pose the camera has a real distance to cover.
    const std::vector<Tab> tabs{{"engines", [](Customization& p) { p.engines(); }, {0, 0, 8}},
                                {"tyres", [](Customization& p) { p.tyres(); }, {0, 8, 0}},
                                {"Decals", [](Customization& p) { p.Decals(); }, {-8, 0, 0}},
                                {"colors", [](Customization& p) { p.colors(); }, {8, 0, 0}}};
    for (const Tab& t : tabs) {
        SCOPED_TRACE(t.name);
        t.select(*panel);
        // The gap halves each frame, so even the 16 units from the decal pose to the colour pose
        // shrink to about 0.000015 after 20 frames, well inside the tolerance.
        frames(20);
        Vector3 p = camera->position();
        EXPECT_NEAR(p.x, t.pose.x, 1e-3f);
        EXPECT_NEAR(p.y, t.pose.y, 1e-3f);
        EXPECT_NEAR(p.z, t.pose.z, 1e-3f);
    }
    // Starting from the origin makes the gap to the spoiler pose exactly 8, so one frame ends at z
    // = 4.
    camera->setPosition({0, 0, 0});
    panel->Spoilers();
    frames(1);
    EXPECT_NEAR(camera->position().z, 4.0f, 1e-4f) << "half the gap per frame at time scale 1";
    // Hiding the panel is enough to hand the camera back, without backBtn(). From z = 4 the gap to
    // -10 is 14, and half of it leads to -3.
    panelObj->setActive(false);
    EXPECT_TRUE(garage->defaultPosition);
    frames(1);
    EXPECT_NEAR(camera->position().z, -3.0f, 1e-4f) << "closed, the camera heads back to its rest pose";
}

TEST_F(CustomizationTest, AnIdOutsideTheListsDoesNothing) {
    buildScreen();
    start();
    frames(1);
    open();
    int before = clicks();
    // Three items make 0 to 2 valid, so 3 and -1 lie just past either end; with four colours the
    // first invalid id is 4. A refused id must leave the click count, the fitted parts and the
    // active ids as they were.
    panel->updateTyres(3);
    panel->updateSpoiler(-1);
    panel->updateDecals(9);
    panel->updateColor(4);
    EXPECT_EQ(clicks(), before);
    EXPECT_EQ(tyre(), 0);
    EXPECT_EQ(car->activeTyresID, 0);
    EXPECT_EQ(fitted(car->spoilers), -1);
    EXPECT_EQ(panel->activeColorID, 0);
    EXPECT_TRUE(log.containsError("tyre id 3"));
    EXPECT_TRUE(log.containsError("updateColor: id 4"));

    // A stored choice the vehicle has no model for leaves its parts as they are.
    prefs.setInt(Keys::PlayerTyres(kVehicle), 7);
    prefs.setInt(Keys::PlayerSpoilers(kVehicle), -2);
    // These values reach the vehicle through prefs and not through the panel's own range check, so
    // the vehicle has to test them itself when it is enabled.
    car->gameObject().setActive(false);
    car->gameObject().setActive(true);
    EXPECT_EQ(tyre(), 0);
    EXPECT_EQ(fitted(car->spoilers), -1);
    EXPECT_TRUE(log.containsError("has no tyre design 7"));
    EXPECT_TRUE(log.containsError("has no spoiler -2"));
}

TEST_F(CustomizationTest, OpeningThePanelTintsTheFirstSwatchWithTheFactoryPaint) {
    buildScreen();
    start();
    frames(1);
    EXPECT_EQ(paint(), kFactory) << "no paint stored: the factory paint";
    open();
    EXPECT_EQ(panel->defaultColor->color, kFactory);
    EXPECT_EQ(panel->allColors[0], kFactory);
    // Going to 3 first means the factory paint must be put back and not merely left on. Entry 0
    // was white when the panel was built, so grey also shows that opening replaced it.
    panel->updateColor(3);
    panel->updateColor(0);
    EXPECT_EQ(paint(), kFactory);
    EXPECT_FALSE(shown(panel->buyColorsBtn.get()));
}

}  // namespace
