// One environment's ad-unit configuration: the ids of both networks.
#pragma once

#include <string>

#include "platform/reflect.h"

struct ADMobID {
    std::string VideoAppId;             // the secondary network's app id
    std::string Video_Interstitial_ID;  // the secondary network's interstitial unit
    std::string Video_RewardedVideo;    // the secondary network's rewarded unit
    std::string AdmobAPPID;             // kept for the data; the primary app id is platform configuration
    std::string Intersitial;            // gameplay interstitial
    std::string Intersitial_MainMenu;   // menu interstitial
    std::string SmallBanner_L;
    std::string SmallBanner_R;
    std::string MediumBanner;
    std::string RewardedVideo;
    std::string RewardedInt;

    static void declare(RecordDecl<ADMobID>& d) {
        d.named("ADMobID")
            .field("VideoAppId", &ADMobID::VideoAppId)
            .field("Video_Interstitial_ID", &ADMobID::Video_Interstitial_ID)
            .field("Video_RewardedVideo", &ADMobID::Video_RewardedVideo)
            .field("AdmobAPPID", &ADMobID::AdmobAPPID)
            .field("Intersitial", &ADMobID::Intersitial)
            .field("Intersitial_MainMenu", &ADMobID::Intersitial_MainMenu)
            .field("SmallBanner_L", &ADMobID::SmallBanner_L)
            .field("SmallBanner_R", &ADMobID::SmallBanner_R)
            .field("MediumBanner", &ADMobID::MediumBanner)
            .field("RewardedVideo", &ADMobID::RewardedVideo)
            .field("RewardedInt", &ADMobID::RewardedInt);
    }
};
