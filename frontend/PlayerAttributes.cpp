/*
 * Registers the fields of the garage's two records under text names, so that they can be filled
 * from data. There is no other logic here; PlayerSelection holds both records and acts on their
 * values.
 */
#include "frontend/PlayerAttributes.h"

#include "platform/scene_object.h"

// Locked can be given a starting value here, but PlayerSelection recomputes it from the store for
// each entry after index 0. Entry 0 keeps its declared value until an unlock clears it.
void PlayerAttributes::declare(RecordDecl<PlayerAttributes>& d) {
    d.named("PlayerAttributes")
        .field("playerID", &PlayerAttributes::playerID)
        .field("PlayerObject", &PlayerAttributes::PlayerObject)
        .field("Speed", &PlayerAttributes::Speed)
        .field("Health", &PlayerAttributes::Health)
        .field("Acceleration", &PlayerAttributes::Acceleration)
        .field("Locked", &PlayerAttributes::Locked)
        .field("UnlockThroughGems", &PlayerAttributes::UnlockThroughGems)
        .field("UnlockThroughWatchVideo", &PlayerAttributes::UnlockThroughWatchVideo)
        .field("UnlockThroughCoins", &PlayerAttributes::UnlockThroughCoins)
        .field("CoinsPrice", &PlayerAttributes::CoinsPrice);
}

// The text names are separate from the C++ members: renaming a member leaves its string as it was,
// while changing a string changes the name that data must use.
void Selection_Elements::declare(RecordDecl<Selection_Elements>& d) {
    d.named("Selection_Elements")
        .field("LoadingScreen", &Selection_Elements::LoadingScreen)
        .field("Speed_Bar", &Selection_Elements::Speed_Bar)
        .field("Handling_Bar", &Selection_Elements::Handling_Bar)
        .field("Acceleration_Bar", &Selection_Elements::Acceleration_Bar)
        .field("PlayBtn", &Selection_Elements::PlayBtn)
        .field("NextBtn", &Selection_Elements::NextBtn)
        .field("PrevBtn", &Selection_Elements::PrevBtn)
        .field("BuyButton", &Selection_Elements::BuyButton)
        .field("buywithGems", &Selection_Elements::buywithGems)
        .field("buywithWatchVideo", &Selection_Elements::buywithWatchVideo)
        .field("playerPrice", &Selection_Elements::playerPrice)
        .field("priceObject", &Selection_Elements::priceObject)
        .field("customizedButton", &Selection_Elements::customizedButton);
}
