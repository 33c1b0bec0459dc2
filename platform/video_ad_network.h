// The secondary ad network. (Completed with the ad manager.)
#pragma once

class VideoAdNetwork {
public:
    virtual ~VideoAdNetwork() = default;
};
