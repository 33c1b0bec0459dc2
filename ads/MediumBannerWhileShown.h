// Shows the medium banner while its object is shown and hides it again when
// the object goes (a pause or level-end panel), through the ad facade.
#pragma once

#include "platform/ad_network.h"
#include "platform/component.h"

const EnumInfo& enumInfo(AdPosition);

class MediumBannerWhileShown : public Component {
public:
    AdPosition position = AdPosition::BottomLeft;

    void onEnable() override;
    void onDisable() override;
    static void declare(ClassDecl<MediumBannerWhileShown>& d);
};
