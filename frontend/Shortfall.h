// Small widgets beside a price: how much the player is short of it, and
// what the garage's price tag stands for. They only show; the purchase
// rules themselves decide what can be bought.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/ui_widgets.h"

class SceneObject;
struct PlayerAttributes;

// A label that reads how many coins (or gems) the balance lacks for a price. `format` names the amount "{0}"
// and the currency "{unit}" ("COINS" or "GEMS"); empty while nothing is lacking.
class Shortfall : public Component {
public:
    int price = 0;
    bool gems = false;
    // The price, currency and lock of the garage's vehicle on show instead of `price` and `gems`.
    bool garage = false;
    Ref<Text> label;
    std::string format = "NEED {0} MORE {unit}";

    void onLateFrame() override;
    // What the balance lacks for the price: 0 when it covers it.
    static int missing(int price, int balance);
    static void declare(ClassDecl<Shortfall>& d);
};

// The garage's price tag by the way the vehicle on show is sold: the number
// with a coin or gem mark, or a video badge in place of a price of nothing.
class VehicleOffer : public Component {
public:
    Ref<SceneObject> priceValue;
    Ref<SceneObject> coinsMark;
    Ref<SceneObject> gemsMark;
    Ref<SceneObject> videoBadge;

    void onLateFrame() override;
    static void declare(ClassDecl<VehicleOffer>& d);
};

// The garage's vehicle on show, or null when there is no garage.
const PlayerAttributes* vehicleOnShow();
