// The customisation panel of the garage: previews and buys paint, tyres,
// spoilers and decals for the vehicle on show, 100 coins an item, item 0 of
// each kind free. Paint sets the vehicle's shared materials; the other three
// kinds are model swaps done by the vehicle's PlayerCustomization.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/math.h"
#include "platform/ui_widgets.h"

class SceneObject;
class PlayerCustomization;

// A vehicle's paint: the names of its render materials.
struct playerStats {
    std::vector<std::string> playerMat;
    static void declare(RecordDecl<playerStats>& d);
};

class Customization : public Component {
public:
    static constexpr int itemPrice = 100;

    Ref<Image> defaultColor;                     // the first swatch, tinted with the vehicle's factory paint
    std::vector<Color> allColors;                // by paint id; entry 0 becomes the factory paint
    std::vector<Ref<SceneObject>> UI_ColorsObj;  // item buttons by id; first child carries the label
    std::vector<Ref<SceneObject>> UI_TyresObj;
    std::vector<Ref<SceneObject>> UI_SpoilersObj;
    std::vector<Ref<SceneObject>> UI_DecalsObj;
    std::vector<playerStats> Players;  // in the garage's vehicle order
    Ref<SceneObject> insufficentCash;
    Ref<SceneObject> successfullyPurchased;
    Ref<SceneObject> buyColorsBtn;
    Ref<SceneObject> buyTyresBtn;
    Ref<SceneObject> buySpoilerBtn;
    Ref<SceneObject> buyDecalsBtn;
    Ref<SceneObject> colorBar;
    Ref<SceneObject> tyreBar;
    Ref<SceneObject> cameraColorPosition;
    Ref<SceneObject> cameraTyrePosition;
    Ref<SceneObject> cameraSpoilerPosition;
    Ref<SceneObject> cameraDecalsPosition;
    bool colorPosition = false;
    bool tyrePosition = false;
    bool spoilerPosition = false;
    bool decalsPosition = false;
    int activeColorID = 0;  // the paint being previewed

    void onEnable() override;
    void onFrame() override;
    void onDisable() override;
    // Paint bar shown, tyre bar hidden; also the first start's hook.
    void onStart() override;

    // Tabs: each selects its camera pose and hides the buy buttons.
    void colors();
    void tyres();
    void Spoilers();
    void Decals();
    void engines();
    // Previews item `id`; a free or bought item is stored as chosen at once.
    void updateColor(int id);
    void updateTyres(int id);
    void updateSpoiler(int id);
    void updateDecals(int id);
    // Buys the item being previewed; fewer than 100 coins shows insufficentCash.
    void buyColor();
    void buyTyres();
    void buySpoiler();
    void buyDecals();
    // Label refresh of one item list, from item 1.
    void isColorPurchased();
    void isTyrePurchased();
    void isSpoilerPurchased();
    void isDecalPurchased();
    // Drops unbought previews and returns to the garage.
    void backBtn();
    void playBtnSound();
    // One step of the garage camera towards `pose`: half the gap at time scale 1.
    void updateCameraPosition(SceneObject* pose);

    // The garage shows vehicle `garageIndex`: the first time a vehicle is shown
    // after start-up, its stored paint goes onto its materials.
    static void paintOnFirstShow(int garageIndex);

    static void declare(ClassDecl<Customization>& d);

    struct PartKind;

private:
    void selectTab(bool color, bool tyre, bool spoiler, bool decals);
    void hideBuyButtons();
    void preview(const PartKind& kind, int id);
    void buy(const PartKind& kind);
    void refreshLabels(const PartKind& kind);
    void paint(int garageIndex, Color c);
    playerStats* paintOf(int garageIndex);
    void check(DataProblems& out) const;
};
