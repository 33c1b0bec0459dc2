// The shop's gem counter: gems for coins at a fixed rate, and gems for a
// watched video, so the vehicles sold for gems can be had by playing.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"

class SceneObject;

class GemShop : public Component {
public:
    int coinsPrice = 1000;            // coins a trade costs
    int gemsForCoins = 5;             // gems a trade pays
    int gemsForVideo = 2;             // gems a watched video pays
    Ref<SceneObject> notEnoughCoins;  // shown for a second when a trade is refused, as every not-enough note is

    // Trades coinsPrice coins for gemsForCoins gems; refused (and the message shown) with fewer coins.
    void BuyGems();
    // Asks the ad facade for a rewarded video; only a watched one pays gemsForVideo.
    void WatchVideo();
    // Hides the not-enough note; called a second after it is shown.
    void Off();
    static void declare(ClassDecl<GemShop>& d);

private:
    void videoWatched();
};
