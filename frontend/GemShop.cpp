/*
 * Turns button presses into changes of the saved balances: a coin trade settles within the press,
 * while a video pays later, through the callback handed to the ad handler.
 */
#include "frontend/GemShop.h"

#include "ads/Handler.h"
#include "core/SaveData.h"
#include "frontend/SoundManager.h"
#include "platform/scene_object.h"

void GemShop::BuyGems() {
    playClickSound();
    SaveData& save = *SaveData::instance;
    // Holding exactly the price is enough: 1000 coins at the default price leave 0 and add 5 gems.
    if (save.Coins() < coinsPrice) {
        // A second press while the note is up does not keep it up longer.
        if (SceneObject* o = notEnoughCoins.get(); o && !o->activeSelf()) {
            o->setActive(true);
            invoke("Off", 1);
        }
        return;
    }
    save.setCoins(save.Coins() - coinsPrice);
    save.addGems(gemsForCoins);
}

void GemShop::WatchVideo() {
    playClickSound();
    // With no handler found the press only makes its click, and no gems are paid.
    if (Handler* h = Handler::find()) h->ShowRewardedAdsBoth(RewardUserDelegate(this, &GemShop::videoWatched));
}

void GemShop::Off() {
    if (SceneObject* o = notEnoughCoins.get()) o->setActive(false);
}

// The amount is read when the reward arrives, not when the video is requested.
void GemShop::videoWatched() { SaveData::instance->addGems(gemsForVideo); }

void GemShop::declare(ClassDecl<GemShop>& d) {
    d.field("coinsPrice", &GemShop::coinsPrice)
        .field("gemsForCoins", &GemShop::gemsForCoins)
        .field("gemsForVideo", &GemShop::gemsForVideo)
        .field("notEnoughCoins", &GemShop::notEnoughCoins)
        .method("BuyGems", &GemShop::BuyGems)
        .method("WatchVideo", &GemShop::WatchVideo)
        .method("Off", &GemShop::Off);
}

THROTTLE_COMPONENT(GemShop)
