/*
 * Shows at most one part of each kind on a vehicle and colours its paint material, using ids kept
 * in the preferences store under keys built from playerID. Enabling the vehicle makes it the
 * shared instance and runs the four check methods, which fit what is stored. The update methods
 * fit the active ids and store nothing; the buy methods fit them and then write the store.
 * Spoilers and decals share one fitting helper, while tyres need their own because a design spans
 * all wheel entries.
 */
#include "frontend/PlayerCustomization.h"

#include <optional>

#include "core/Keys.h"
#include "frontend/ScreenHelpers.h"
#include "platform/prefs_store.h"
#include "platform/process_state.h"
#include "platform/render_material.h"

Ref<PlayerCustomization> PlayerCustomization::instance;

THROTTLE_ON_RESET(PlayerCustomization) { PlayerCustomization::instance.reset(); }

void TyresModel::declare(RecordDecl<TyresModel>& d) {
    d.named("TyresModel").field("name", &TyresModel::name).field("Models", &TyresModel::Models);
}

namespace {
void logMissing(std::string_view what, int id, int playerID) {
    logError(std::string("PlayerCustomization: vehicle ") + std::to_string(playerID) + " has no " + std::string(what) +
             " " + std::to_string(id) + "; its parts stay as they are");
}

// Hides every part, then shows part `id` (none without an id). An id the
// vehicle does not have changes nothing.
void fitOne(std::vector<Ref<SceneObject>>& parts, std::optional<int> id, std::string_view what, int playerID) {
    // This runs before the hiding loop, so a refused id leaves the present part on show. With
    // three parts, ids 0 to 2 pass and 3 is logged.
    if (id && (*id < 0 || *id >= static_cast<int>(parts.size()))) {
        logMissing(what, *id, playerID);
        return;
    }
    for (auto& p : parts) setShown(p, false);
    if (id) setShown(parts[static_cast<std::size_t>(*id)], true);
}

// The stored choice under `key`; none (show none) when it was never stored.
std::optional<int> storedOrNone(const std::string& key) {
    PrefsStore& prefs = *services().prefs;
    // Id 0 is a real part, so a default of 0 from getInt could not be told from a stored 0; hasKey
    // makes that distinction.
    if (!prefs.hasKey(key)) return std::nullopt;
    return prefs.getInt(key, 0);
}
}  // namespace

void PlayerCustomization::onEnable() {
    instance = this;
    checkPaint();
    checkTyres();
    checkSpoilers();
    checkDecals();
}

// Changes all wheels or none: the id is checked against every entry before any model is hidden,
// which also makes the indexing below valid.
void PlayerCustomization::fitTyres(int id) {
    if (!hasTyre(id)) {
        logMissing("tyre design", id, playerID);
        return;
    }
    for (auto& wheel : tyres)
        for (auto& m : wheel.Models) setShown(m, false);
    for (auto& wheel : tyres) setShown(wheel.Models[static_cast<std::size_t>(id)], true);
}

// Falls back to design 0 where spoilers and decals fall back to nothing, so the car is not left
// without tyres.
void PlayerCustomization::checkTyres() { fitTyres(services().prefs->getInt(Keys::PlayerTyres(playerID), 0)); }
void PlayerCustomization::checkSpoilers() {
    fitOne(spoilers, storedOrNone(Keys::PlayerSpoilers(playerID)), "spoiler", playerID);
}
void PlayerCustomization::checkDecals() {
    fitOne(decals, storedOrNone(Keys::PlayerDecals(playerID)), "decal", playerID);
}

void PlayerCustomization::checkPaint() {
    // The materials are made afresh by each run: without this a car shown
    // before any visit to the garage wore its factory paint whatever was bought.
    if (paints.empty() || paintMaterial.empty() || !services().materials) return;
    // An unset key reads as 0, the factory paint, which takes defaultColor and not the colour held
    // in paints[0]. With four paints, 1 to 3 pick from the list and 4 is logged, leaving the
    // material as it is.
    const int k = services().prefs->getInt(Keys::PlayerColor(playerID), 0);
    if (k < 0 || static_cast<std::size_t>(k) >= paints.size()) {
        logMissing("paint", k, playerID);
        return;
    }
    services().materials->material(paintMaterial).setColor(k == 0 ? defaultColor : paints[static_cast<std::size_t>(k)]);
}

// The active id must be set before this call. As nothing is stored, a later checkTyres puts the
// stored design back, which is how a preview is undone.
void PlayerCustomization::updateTyres() { fitTyres(activeTyresID); }
void PlayerCustomization::updateSpoilers() { fitOne(spoilers, activeSpoilerID, "spoiler", playerID); }
void PlayerCustomization::updateDecals() { fitOne(decals, activeDecalsID, "decal", playerID); }

// Writes two keys: the vehicle's chosen design, which the next purchase overwrites, and a flag for
// this one design, which that purchase leaves in place. No payment is taken here.
void PlayerCustomization::buyTyres() {
    updateTyres();
    services().prefs->setInt(Keys::PlayerTyres(playerID), activeTyresID);
    services().prefs->setInt(Keys::tyrePurchased(playerID, activeTyresID), Flags::boughtItem);
}

void PlayerCustomization::buySpoilers() {
    updateSpoilers();
    services().prefs->setInt(Keys::PlayerSpoilers(playerID), activeSpoilerID);
    services().prefs->setInt(Keys::spoilerPurchased(playerID, activeSpoilerID), Flags::boughtItem);
}

void PlayerCustomization::buyDecals() {
    updateDecals();
    services().prefs->setInt(Keys::PlayerDecals(playerID), activeDecalsID);
    services().prefs->setInt(Keys::decalsPurchased(playerID, activeDecalsID), Flags::boughtItem);
}

// With no wheel entries every non-negative id passes, and fitTyres then does nothing and logs
// nothing.
bool PlayerCustomization::hasTyre(int id) const {
    if (id < 0) return false;
    for (auto& wheel : tyres)
        if (static_cast<std::size_t>(id) >= wheel.Models.size()) return false;
    return true;
}

// Compares each entry with entry 0, so none or one always passes. For counts of 4, 4 and 3, entry
// 2 is reported; design 3 would then be refused for the whole vehicle, since hasTyre wants it on
// every wheel.
void PlayerCustomization::check(DataProblems& out) const {
    for (std::size_t i = 1; i < tyres.size(); ++i)
        if (tyres[i].Models.size() != tyres[0].Models.size())
            out.push_back({"tyres", "the same number of tyre designs on every wheel entry (entry 0 has " +
                                        std::to_string(tyres[0].Models.size()) + ", entry " + std::to_string(i) +
                                        " has " + std::to_string(tyres[i].Models.size()) + ")"});
}

void PlayerCustomization::declare(ClassDecl<PlayerCustomization>& d) {
    d.field("playerID", &PlayerCustomization::playerID)
        .field("defaultColor", &PlayerCustomization::defaultColor)
        .field("paints", &PlayerCustomization::paints)
        .field("paintMaterial", &PlayerCustomization::paintMaterial)
        .field("tyres", &PlayerCustomization::tyres)
        .field("spoilers", &PlayerCustomization::spoilers)
        .field("decals", &PlayerCustomization::decals)
        .field("activeTyresID", &PlayerCustomization::activeTyresID)
        .field("activeSpoilerID", &PlayerCustomization::activeSpoilerID)
        .field("activeDecalsID", &PlayerCustomization::activeDecalsID)
        .method("checkTyres", &PlayerCustomization::checkTyres)
        .method("checkSpoilers", &PlayerCustomization::checkSpoilers)
        .method("checkDecals", &PlayerCustomization::checkDecals)
        .method("checkPaint", &PlayerCustomization::checkPaint)
        .method("updateTyres", &PlayerCustomization::updateTyres)
        .method("updateSpoilers", &PlayerCustomization::updateSpoilers)
        .method("updateDecals", &PlayerCustomization::updateDecals)
        .method("buyTyres", &PlayerCustomization::buyTyres)
        .method("buySpoilers", &PlayerCustomization::buySpoilers)
        .method("buyDecals", &PlayerCustomization::buyDecals)
        .validate(&PlayerCustomization::check);
}

THROTTLE_COMPONENT(PlayerCustomization)
