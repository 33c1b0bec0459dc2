/*
 * Ties the medium banner to the enabled state of a component: enabling asks the ad handler to show
 * it at the chosen position, and disabling asks it to hide. The handler is looked up on both
 * occasions, and without one nothing happens.
 */
#include "ads/MediumBannerWhileShown.h"

#include "ads/Handler.h"

const EnumInfo& enumInfo(AdPosition) {
    static const EnumInfo e = makeEnumInfo<AdPosition>("AdPosition", {{"Top", AdPosition::Top},
                                                                      {"Bottom", AdPosition::Bottom},
                                                                      {"TopLeft", AdPosition::TopLeft},
                                                                      {"TopRight", AdPosition::TopRight},
                                                                      {"BottomLeft", AdPosition::BottomLeft},
                                                                      {"BottomRight", AdPosition::BottomRight},
                                                                      {"Center", AdPosition::Center}});
    return e;
}

void MediumBannerWhileShown::onEnable() {
    if (Handler* h = Handler::find()) h->ShowMediumBanner(position);
}

void MediumBannerWhileShown::onDisable() {
    // Looked up again instead of kept from onEnable, so no pointer has to outlive the time in
    // between.
    if (Handler* h = Handler::find()) h->HideMediumBannerEvent();
}

void MediumBannerWhileShown::declare(ClassDecl<MediumBannerWhileShown>& d) {
    d.field("position", &MediumBannerWhileShown::position);
}

THROTTLE_COMPONENT(MediumBannerWhileShown)
