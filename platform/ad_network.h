// The primary ad network: initialisation, full-screen formats, banners and
// the consent service. (Completed with the ad manager.)
#pragma once

// The seven banner anchors of the network.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
};
