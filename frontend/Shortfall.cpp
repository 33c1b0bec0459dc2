/*
 * Refreshes two price widgets late in each frame from the garage's current vehicle and, for the
 * shortfall, the saved balances. Both reach the vehicle through vehicleOnShow and rank coins
 * before gems, so they agree on the currency. Text and visibility are written only when they would
 * change.
 */
#include "frontend/Shortfall.h"

#include <algorithm>
#include <climits>

#include "core/SaveData.h"
#include "frontend/PlayerAttributes.h"
#include "frontend/PlayerSelection.h"
#include "platform/scene_object.h"

namespace {
void show(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* obj = o.get(); obj && obj->activeSelf() != shown) obj->setActive(shown);
}

// The search resumes after the inserted value, so a value that contains the key cannot loop
// forever.
std::string filled(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}
}  // namespace

// The pointer reaches into the Players list, so use it at once and do not keep it across a change
// to that list.
const PlayerAttributes* vehicleOnShow() {
    PlayerSelection* g = PlayerSelection::instance.get();
    if (!g || g->current < 0 || g->current >= static_cast<int>(g->Players.size())) return nullptr;
    return &g->Players[static_cast<std::size_t>(g->current)];
}

// Price 500 against a balance of 120 lacks 380; price 120 against 500 gives -380, clamped to 0.
// The subtraction is widened because a negative balance could overflow int.
int Shortfall::missing(int price, int balance) {
    long long gap = static_cast<long long>(price) - balance;
    return static_cast<int>(std::clamp<long long>(gap, 0, INT_MAX));
}

void Shortfall::onLateFrame() {
    Text* t = label.get();
    if (!t) return;
    int cost = price;
    bool inGems = gems;
    bool applies = true;
    if (garage) {
        const PlayerAttributes* v = vehicleOnShow();
        // Coins win over gems, as the garage sells them; a video car has no price to lack.
        applies = v && v->Locked && (v->UnlockThroughCoins || v->UnlockThroughGems);
        if (applies) {
            // CoinsPrice is the amount in either currency; only the balance it is held against
            // differs.
            cost = v->CoinsPrice;
            inGems = !v->UnlockThroughCoins;
        }
    }
    SaveData& save = *SaveData::instance;
    int lack = applies ? missing(cost, inGems ? save.Gems() : save.Coins()) : 0;
    std::string text =
        lack > 0 ? filled(filled(format, "{0}", std::to_string(lack)), "{unit}", inGems ? "GEMS" : "COINS") : "";
    if (t->text != text) t->text = text;
}

void Shortfall::declare(ClassDecl<Shortfall>& d) {
    d.field("price", &Shortfall::price)
        .field("gems", &Shortfall::gems)
        .field("garage", &Shortfall::garage)
        .field("label", &Shortfall::label)
        .field("format", &Shortfall::format);
}

void VehicleOffer::onLateFrame() {
    const PlayerAttributes* v = vehicleOnShow();
    if (!v) return;
    bool coins = v->UnlockThroughCoins, gems = !coins && v->UnlockThroughGems;
    // With none of the three flags set, the number still shows, but without a mark.
    bool video = !coins && !gems && v->UnlockThroughWatchVideo;
    show(priceValue, !video);
    show(coinsMark, coins);
    show(gemsMark, gems);
    show(videoBadge, video);
}

void VehicleOffer::declare(ClassDecl<VehicleOffer>& d) {
    d.field("priceValue", &VehicleOffer::priceValue)
        .field("coinsMark", &VehicleOffer::coinsMark)
        .field("gemsMark", &VehicleOffer::gemsMark)
        .field("videoBadge", &VehicleOffer::videoBadge);
}

THROTTLE_COMPONENT(Shortfall)
THROTTLE_COMPONENT(VehicleOffer)
