/*
 * Previews and sells paint and three kinds of model swap for the vehicle that
 * PlayerCustomization::instance points to. Paint has its own path, which writes colours into named
 * render materials, while tyres, spoilers and decals share preview and buy, steered by a PartKind
 * table of member pointers and key builders. A preview changes how the vehicle looks and remembers
 * the active item. Buying then acts on that remembered item, so a preview has to come first. The
 * stored choice, the purchase flags and the labels all go through the prefs store under keys built
 * from the vehicle's playerID, and backBtn uses the stored choice to undo a paint that was only
 * tried on.
 */
#include "frontend/Customization.h"

#include <set>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "frontend/PlayerCustomization.h"
#include "frontend/PlayerSelection.h"
#include "frontend/ScreenHelpers.h"
#include "frontend/SoundManager.h"
#include "platform/game_clock.h"
#include "platform/prefs_store.h"
#include "platform/process_state.h"
#include "platform/render_material.h"

namespace {
// Vehicles (by playerID) whose stored paint has gone onto their materials in this run.
std::set<int> paintedThisRun;
}  // namespace

// The set lives as long as the process, not the scene, so it needs this hook: without it a new run
// would take the vehicles for painted and leave their materials alone.
THROTTLE_ON_RESET(CustomizationPaint) { paintedThisRun.clear(); }

// One model-swap kind (or, for labels only, paint): where its widgets, keys
// and the vehicle's fitting operations are.
struct Customization::PartKind {
    // Used only in log texts, to tell the kinds apart.
    const char* what;
    std::vector<Ref<SceneObject>> Customization::*items;
    Ref<SceneObject> Customization::*buyButton;
    // Key of the flag that marks one item as bought for one vehicle; the same item has a separate
    // flag on each vehicle.
    std::string (*purchaseKey)(int playerID, int item);
    // Key of the item id the vehicle is stored as wearing, which is written only for a free or
    // bought item.
    std::string (*choiceKey)(int playerID);
    // The vehicle's field for the item now fitted. It must be set before `fit` is called, since
    // `fit` takes no argument.
    int PlayerCustomization::*active;
    void (PlayerCustomization::*fit)();
    // Called by buy once the balance is known to suffice; like `fit` it takes no id.
    void (PlayerCustomization::*buyFit)();
    // Range test for an item id, asked before anything on the vehicle changes.
    bool (PlayerCustomization::*has)(int) const;
};

namespace {
using Kind = Customization::PartKind;
// The null entries are sound only because refreshLabels reads nothing but `items` and
// `purchaseKey`. Handing this kind to preview or buy would call through null member pointers;
// paint goes through updateColor and buyColor instead.
const Kind kPaint{"paint",
                  &Customization::UI_ColorsObj,
                  &Customization::buyColorsBtn,
                  &Keys::colorPurchased,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr};
const Kind kTyres{"tyre",
                  &Customization::UI_TyresObj,
                  &Customization::buyTyresBtn,
                  &Keys::tyrePurchased,
                  &Keys::PlayerTyres,
                  &PlayerCustomization::activeTyresID,
                  &PlayerCustomization::updateTyres,
                  &PlayerCustomization::buyTyres,
                  &PlayerCustomization::hasTyre};
const Kind kSpoilers{"spoiler",
                     &Customization::UI_SpoilersObj,
                     &Customization::buySpoilerBtn,
                     &Keys::spoilerPurchased,
                     &Keys::PlayerSpoilers,
                     &PlayerCustomization::activeSpoilerID,
                     &PlayerCustomization::updateSpoilers,
                     &PlayerCustomization::buySpoilers,
                     &PlayerCustomization::hasSpoiler};
const Kind kDecals{"decal",
                   &Customization::UI_DecalsObj,
                   &Customization::buyDecalsBtn,
                   &Keys::decalsPurchased,
                   &Keys::PlayerDecals,
                   &PlayerCustomization::activeDecalsID,
                   &PlayerCustomization::updateDecals,
                   &PlayerCustomization::buyDecals,
                   &PlayerCustomization::hasDecal};

// For actions that make no sense without a vehicle: a null result is logged under the operation's
// name, and the caller returns. Label refresh and backBtn read the instance directly, because
// having no vehicle is not an error there.
PlayerCustomization* vehicle(const char* op) {
    PlayerCustomization* v = PlayerCustomization::instance.get();
    if (!v) logError(std::string("Customization.") + op + ": no vehicle with PlayerCustomization is enabled");
    return v;
}

bool bought(int value) { return value == Flags::boughtItem; }

// Leaves the balance untouched and returns false when it is too small. The buying methods compare
// the balance with itemPrice beforehand, so they can ignore the result. A balance equal to the
// price is enough: 100 coins at price 100 leave 0.
bool spend(int price) {
    SaveData& save = *SaveData::instance;
    if (save.Coins() < price) return false;
    save.setCoins(save.Coins() - price);
    return true;
}

// Position of the vehicle on show, used to index this panel's own Players list, which must
// therefore keep the garage's order. With no garage it gives -1, which names no entry.
int garageIndex() {
    PlayerSelection* g = PlayerSelection::instance.get();
    return g ? g->current : -1;
}
}  // namespace

void playerStats::declare(RecordDecl<playerStats>& d) {
    d.named("playerStats").field("playerMat", &playerStats::playerMat);
}

// --- panel life ------------------------------------------------------------

void Customization::onEnable() {
    // Picks the paint tab, so each opening starts at the paint camera pose with every buy button
    // hidden, whatever tab was left open before.
    colors();
    // Only the panel's tab step drives the camera while it is open.
    if (PlayerSelection* g = PlayerSelection::instance.get()) g->defaultPosition = false;
    if (PlayerCustomization* v = services().scene->findObjectOfType<PlayerCustomization>()) {
        if (Image* swatch = defaultColor.get()) swatch->color = v->defaultColor;
        if (allColors.empty()) {
            logError("Customization: allColors is empty; the factory paint becomes its only entry");
            allColors.push_back(v->defaultColor);
        } else {
            // Entry 0 is overwritten at each opening because the factory paint differs by vehicle.
            // Paint id 0 then means "this vehicle's own colour" in updateColor and backBtn.
            allColors[0] = v->defaultColor;
        }
    }
    setShown(buyColorsBtn, false);
    setShown(buyTyresBtn, false);
    isColorPurchased();
    isTyrePurchased();
    isSpoilerPurchased();
    isDecalPurchased();
    // The start hook runs once by itself; calling it here resets the two bars on later openings as
    // well.
    onStart();
}

void Customization::onStart() {
    setShown(colorBar, true);
    setShown(tyreBar, false);
}

void Customization::onDisable() {
    // Hands the camera back to the garage, undoing the flag that onEnable cleared.
    if (PlayerSelection* g = PlayerSelection::instance.get()) g->defaultPosition = true;
}

// Each tab flag that is set pulls the camera towards its own pose once a frame, so two flags set
// together would make the poses compete. selectTab sets one at most when called by the four tab
// methods.
void Customization::onFrame() {
    if (colorPosition) updateCameraPosition(cameraColorPosition.get());
    if (tyrePosition) updateCameraPosition(cameraTyrePosition.get());
    if (spoilerPosition) updateCameraPosition(cameraSpoilerPosition.get());
    if (decalsPosition) updateCameraPosition(cameraDecalsPosition.get());
}

void Customization::updateCameraPosition(SceneObject* pose) {
    PlayerSelection* g = PlayerSelection::instance.get();
    SceneObject* cam = g ? g->mainCamera.get() : nullptr;
    if (!cam || !pose) return;
    // The step is a fraction of the remaining gap, not a speed. At time scale 1 a gap of 8 units
    // shrinks to 4, 2, then 1 over three frames. At scale 0 the camera stands still, and from
    // scale 2 up the clamp gives 1, so it lands on the pose at once. No frame time enters, so the
    // glide is quicker at higher frame rates.
    float t = mathf::clamp01(services().clock->timeScale() * 0.5f);
    cam->setPosition(Vector3::lerp(cam->position(), pose->position(), t));
    cam->setRotation(Quaternion::nlerp(cam->rotation(), pose->rotation(), t));
}

// --- tabs ------------------------------------------------------------------

void Customization::selectTab(bool color, bool tyre, bool spoiler, bool decals) {
    colorPosition = color;
    tyrePosition = tyre;
    spoilerPosition = spoiler;
    decalsPosition = decals;
    // A buy button belongs to the item previewed on the tab being left, so it must not stay up
    // over another tab.
    hideBuyButtons();
}

void Customization::hideBuyButtons() {
    setShown(buyColorsBtn, false);
    setShown(buyTyresBtn, false);
    setShown(buySpoilerBtn, false);
    setShown(buyDecalsBtn, false);
}

void Customization::colors() { selectTab(true, false, false, false); }
void Customization::tyres() { selectTab(false, true, false, false); }
void Customization::Spoilers() { selectTab(false, false, true, false); }
void Customization::Decals() { selectTab(false, false, false, true); }

void Customization::engines() {
    colorPosition = false;
    tyrePosition = false;
    spoilerPosition = true;
    setShown(buyTyresBtn, false);
    setShown(buyColorsBtn, false);
}

// --- paint -----------------------------------------------------------------

playerStats* Customization::paintOf(int index) { return entryAt(Players, index, "Customization paint materials"); }

// Looks materials up by name and changes them in place, so whatever else is drawn with the same
// material changes too. An index without an entry paints nothing.
void Customization::paint(int index, Color c) {
    if (playerStats* p = paintOf(index))
        for (const std::string& m : p->playerMat) services().materials->material(m).setColor(c);
}

// Shows a colour on the vehicle at once, but stores it only if it is free or bought. With colour 3
// not bought, the materials take colour 3, the stored id stays as it was and the buy button
// appears; with colour 3 bought, 3 is stored and the button goes away. The range test comes first
// because allColors is indexed directly further down.
void Customization::updateColor(int id) {
    if (!entryAt(allColors, id, "Customization.updateColor")) return;
    PlayerCustomization* v = vehicle("updateColor");
    if (!v) return;
    playClickSound();
    PrefsStore& prefs = *services().prefs;
    if (id == 0) {
        setShown(buyColorsBtn, false);
        prefs.setInt(Keys::PlayerColor(v->playerID), 0);
    } else if (bought(prefs.getInt(Keys::colorPurchased(v->playerID, id), 0))) {
        setShown(buyColorsBtn, false);
        prefs.setInt(Keys::PlayerColor(v->playerID), id);
    } else {
        setShown(buyColorsBtn, true);
    }
    paint(garageIndex(), allColors[static_cast<std::size_t>(id)]);
    // buyColor takes its item from here, so this is set for unbought colours too.
    activeColorID = id;
}

void Customization::buyColor() {
    PlayerCustomization* v = vehicle("buyColor");
    if (!v || !entryAt(allColors, activeColorID, "Customization.buyColor")) return;
    // Checked before any material, key or balance is touched, so a refused purchase changes
    // nothing but the message.
    if (SaveData::instance->Coins() < itemPrice) {
        setShown(insufficentCash, true);
        return;
    }
    if (playerStats* p = paintOf(garageIndex()))
        for (const std::string& m : p->playerMat) {
            services().materials->material(m).setColor(allColors[static_cast<std::size_t>(activeColorID)]);
            services().prefs->setInt(Keys::PlayerColor(v->playerID), activeColorID);
        }
    spend(itemPrice);
    services().prefs->setInt(Keys::colorPurchased(v->playerID, activeColorID), Flags::boughtItem);
    setShown(buyColorsBtn, false);
    setShown(successfullyPurchased, true);
    // Has to follow the write of the purchase flag, since the labels are worked out from the
    // stored flags.
    isColorPurchased();
}

// Static because the garage may call it while the panel is hidden. The index is used twice: in the
// garage's list to find the vehicle's model and playerID, and in the panel's list to find its
// materials.
void Customization::paintOnFirstShow(int index) {
    PlayerSelection* g = PlayerSelection::instance.get();
    if (!g || index < 0 || static_cast<std::size_t>(index) >= g->Players.size()) return;
    SceneObject* model = g->Players[static_cast<std::size_t>(index)].PlayerObject.get();
    PlayerCustomization* v = model ? model->getComponentInChildren<PlayerCustomization>(true) : nullptr;
    if (!v || paintedThisRun.count(v->playerID)) return;
    // The panel is usually hidden when the garage opens: look among inactive components too.
    std::vector<Component*> all;
    services().scene->allComponents(all, true);
    Customization* panel = nullptr;
    for (Component* c : all)
        if ((panel = dynamic_cast<Customization*>(c))) break;
    if (!panel) return;
    // Marked only after both vehicle and panel were found, so a call that fails earlier is tried
    // again the next time the vehicle is shown.
    paintedThisRun.insert(v->playerID);
    int k = services().prefs->getInt(Keys::PlayerColor(v->playerID), 0);
    if (k == 0) {
        // Takes the factory paint from the vehicle itself, because allColors[0] holds it only
        // after the panel has been enabled with that vehicle.
        panel->paint(index, v->defaultColor);
    } else if (Color* c = entryAt(panel->allColors, k, "Customization stored paint")) {
        // A stored id beyond the end of allColors leaves the materials as they are.
        panel->paint(index, *c);
    }
}

// --- tyres, spoilers, decals -----------------------------------------------

void Customization::preview(const Kind& kind, int id) {
    PlayerCustomization* v = vehicle(kind.what);
    if (!v) return;
    if (!(v->*kind.has)(id)) {
        logError(std::string("Customization: ") + kind.what + " id " + std::to_string(id) +
                 " is outside the vehicle's list");
        return;
    }
    playClickSound();
    // The order matters: the fitting operation reads the active id from the vehicle, so the
    // reverse order would fit the previous item.
    v->*kind.active = id;
    (v->*kind.fit)();
    PrefsStore& prefs = *services().prefs;
    // Item 0 is stored without looking up a purchase flag, since it is free and never sold.
    if (id == 0) {
        setShown(this->*kind.buyButton, false);
        prefs.setInt(kind.choiceKey(v->playerID), 0);
        return;
    }
    if (bought(prefs.getInt(kind.purchaseKey(v->playerID, id), 0))) {
        setShown(this->*kind.buyButton, false);
        prefs.setInt(kind.choiceKey(v->playerID), id);
    } else {
        // The choice key is left alone here, so it still names the last free or bought item while
        // the vehicle shows this one.
        setShown(this->*kind.buyButton, true);
    }
}

// Buys whatever item the vehicle has active, as set by the last preview of this kind. The labels
// come last because they are read back from the purchase flags. One press at 250 coins leaves 150;
// at 99 coins only the message appears.
void Customization::buy(const Kind& kind) {
    PlayerCustomization* v = vehicle(kind.what);
    if (!v) return;
    if (SaveData::instance->Coins() < itemPrice) {
        setShown(insufficentCash, true);
        return;
    }
    (v->*kind.buyFit)();
    spend(itemPrice);
    setShown(this->*kind.buyButton, false);
    setShown(successfullyPurchased, true);
    refreshLabels(kind);
}

void Customization::updateTyres(int id) { preview(kTyres, id); }
void Customization::updateSpoiler(int id) { preview(kSpoilers, id); }
void Customization::updateDecals(int id) { preview(kDecals, id); }
void Customization::buyTyres() { buy(kTyres); }
void Customization::buySpoiler() { buy(kSpoilers); }
void Customization::buyDecals() { buy(kDecals); }

// --- labels ----------------------------------------------------------------

void Customization::refreshLabels(const Kind& kind) {
    PlayerCustomization* v = PlayerCustomization::instance.get();
    if (!v) return;
    auto& items = this->*kind.items;
    // Item 0 is free and keeps the label the screen data gave it.
    for (std::size_t i = 1; i < items.size(); ++i) {
        SceneObject* item = items[i].get();
        SceneObject* labelObj = item ? item->child(0) : nullptr;
        Text* label = labelObj ? labelObj->getComponent<Text>() : nullptr;
        if (!label) continue;
        // The price in this text is a literal; a change to itemPrice has to be repeated here.
        label->text = bought(services().prefs->getInt(kind.purchaseKey(v->playerID, static_cast<int>(i)), 0))
                          ? "Purchased"
                          : "Price:100";
    }
}

void Customization::isColorPurchased() { refreshLabels(kPaint); }
void Customization::isTyrePurchased() { refreshLabels(kTyres); }
void Customization::isSpoilerPurchased() { refreshLabels(kSpoilers); }
void Customization::isDecalPurchased() { refreshLabels(kDecals); }

// --- leaving ---------------------------------------------------------------

void Customization::backBtn() {
    playClickSound();
    PlayerCustomization* v = PlayerCustomization::instance.get();
    if (v) {
        // The stored id was never touched by an unbought preview, so repainting from it brings
        // back the last paint the player owns. With nothing stored, id 0 gives the factory paint.
        int k = services().prefs->getInt(Keys::PlayerColor(v->playerID), 0);
        if (Color* c = entryAt(allColors, k, "Customization stored paint")) paint(garageIndex(), *c);
    }
    // Runs after the repaint, which needs the garage's current index; the vehicle pointer was also
    // taken before these listeners run.
    if (PlayerSelection* g = PlayerSelection::instance.get()) g->backtoPlayerSelection.invoke();
    if (v) {
        v->checkTyres();
        v->checkSpoilers();
        v->checkDecals();
    }
}

void Customization::playBtnSound() { playClickSound(); }

// Reports the empty list as a data problem; onEnable copes with it at run time by adding the
// factory paint.
void Customization::check(DataProblems& out) const {
    if (allColors.empty()) out.push_back({"allColors", "at least one colour (entry 0 is the factory paint)"});
}

void Customization::declare(ClassDecl<Customization>& d) {
    d.field("defaultColor", &Customization::defaultColor)
        .field("allColors", &Customization::allColors)
        .field("UI_ColorsObj", &Customization::UI_ColorsObj)
        .field("UI_TyresObj", &Customization::UI_TyresObj)
        .field("UI_SpoilersObj", &Customization::UI_SpoilersObj)
        .field("UI_DecalsObj", &Customization::UI_DecalsObj)
        .field("Players", &Customization::Players)
        .field("insufficentCash", &Customization::insufficentCash)
        .field("successfullyPurchased", &Customization::successfullyPurchased)
        .field("buyColorsBtn", &Customization::buyColorsBtn)
        .field("buyTyresBtn", &Customization::buyTyresBtn)
        .field("buySpoilerBtn", &Customization::buySpoilerBtn)
        .field("buyDecalsBtn", &Customization::buyDecalsBtn)
        .field("colorBar", &Customization::colorBar)
        .field("tyreBar", &Customization::tyreBar)
        .field("cameraColorPosition", &Customization::cameraColorPosition)
        .field("cameraTyrePosition", &Customization::cameraTyrePosition)
        .field("cameraSpoilerPosition", &Customization::cameraSpoilerPosition)
        .field("cameraDecalsPosition", &Customization::cameraDecalsPosition)
        .field("colorPosition", &Customization::colorPosition)
        .field("tyrePosition", &Customization::tyrePosition)
        .field("spoilerPosition", &Customization::spoilerPosition)
        .field("decalsPosition", &Customization::decalsPosition)
        .field("activeColorID", &Customization::activeColorID)
        .method("colors", &Customization::colors)
        .method("tyres", &Customization::tyres)
        .method("Spoilers", &Customization::Spoilers)
        .method("Decals", &Customization::Decals)
        .method("engines", &Customization::engines)
        .method("updateColor", &Customization::updateColor)
        .method("updateTyres", &Customization::updateTyres)
        .method("updateSpoiler", &Customization::updateSpoiler)
        .method("updateDecals", &Customization::updateDecals)
        .method("buyColor", &Customization::buyColor)
        .method("buyTyres", &Customization::buyTyres)
        .method("buySpoiler", &Customization::buySpoiler)
        .method("buyDecals", &Customization::buyDecals)
        .method("isColorPurchased", &Customization::isColorPurchased)
        .method("isTyrePurchased", &Customization::isTyrePurchased)
        .method("isSpoilerPurchased", &Customization::isSpoilerPurchased)
        .method("isDecalPurchased", &Customization::isDecalPurchased)
        .method("onStart", &Customization::onStart)
        .method("backBtn", &Customization::backBtn)
        .method("playBtnSound", &Customization::playBtnSound)
        .method("updateCameraPosition", &Customization::updateCameraPosition)
        .validate(&Customization::check);
}

THROTTLE_COMPONENT(Customization)
