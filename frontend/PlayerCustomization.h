// A vehicle's cosmetic parts: its alternative tyre, spoiler and decal
// models, and its paint. Each time the vehicle is enabled, in any screen, it
// fits the stored choices and wears the stored paint; the customisation panel
// asks it to fit previews and to record purchases.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/math.h"

class SceneObject;

// One wheel or wheel group: a model per tyre design, indexed by tyre id.
struct TyresModel {
    std::string name;  // a label for the scene author; no code reads it
    std::vector<Ref<SceneObject>> Models;
    static void declare(RecordDecl<TyresModel>& d);
};

class PlayerCustomization : public Component {
public:
    // The vehicle enabled most recently; the panel always works on it.
    static Ref<PlayerCustomization> instance;

    int playerID = 0;                     // the vehicle's id in the customisation keys
    Color defaultColor = Color::white();  // the factory paint
    // The paints on sale, by paint id (entry 0 stands for the factory paint),
    // and the render material they go on; without either the paint is left as it is.
    std::vector<Color> paints;
    std::string paintMaterial;
    std::vector<TyresModel> tyres;
    std::vector<Ref<SceneObject>> spoilers;
    std::vector<Ref<SceneObject>> decals;
    int activeTyresID = 0;  // the design the panel last asked to fit
    int activeSpoilerID = 0;
    int activeDecalsID = 0;

    void onEnable() override;

    // Fit the stored choice: tyre 0 when none is stored, no spoiler or decal when none is stored.
    void checkTyres();
    void checkSpoilers();
    void checkDecals();
    // Put the stored paint (the factory paint when none is stored) on the material.
    void checkPaint();
    // Fit the active id, bought or not.
    void updateTyres();
    void updateSpoilers();
    void updateDecals();
    // Fit the active id, store it as chosen and mark it bought.
    void buyTyres();
    void buySpoilers();
    void buyDecals();

    // Whether the vehicle has that design (on every wheel entry, for tyres).
    bool hasTyre(int id) const;
    bool hasSpoiler(int id) const { return id >= 0 && static_cast<std::size_t>(id) < spoilers.size(); }
    bool hasDecal(int id) const { return id >= 0 && static_cast<std::size_t>(id) < decals.size(); }

    static void declare(ClassDecl<PlayerCustomization>& d);

private:
    void fitTyres(int id);
    void check(DataProblems& out) const;
};
