// The ad facade at the outside edge of the rules' tests: it records every
// request by name, reports every ad ready, and keeps each rewarded request
// until the test grants or drops it, as a player finishing or closing a video.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ads/Handler.h"
#include "platform/scene_object.h"

class FakeAds : public Handler {
public:
    std::vector<std::string> calls;
    std::vector<RewardUserDelegate> pendingRewards;
    // Like the real ad manager on the first screen, it can live for the whole run.
    bool surviveScreenChanges = false;

    void onCreate() override {
        if (surviveScreenChanges) gameObject().dontDestroyOnLoad();
    }
    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    // Grants the oldest pending reward; false when none is pending.
    bool grant();
    // The player closed the oldest pending video early: its reward never comes.
    void skip() {
        if (!pendingRewards.empty()) pendingRewards.erase(pendingRewards.begin());
    }
    void dropRewards() { pendingRewards.clear(); }

    bool IsInterstitialAdReady() override { return true; }
    void ShowInterstitialAd() override { calls.push_back("ShowInterstitialAd"); }
    void LoadInterstitialAd() override { calls.push_back("LoadInterstitialAd"); }
    bool IsInterstitialAdReady_MainMenu() override { return true; }
    void ShowInterstitialAd_MainMenu() override { calls.push_back("ShowInterstitialAd_MainMenu"); }
    void LoadInterstitialAd_MainMenu() override { calls.push_back("LoadInterstitialAd_MainMenu"); }
    bool IsSmallFirstBannerReady() override { return false; }
    void Load_Left_SmallBanner() override {}
    void Show_Left_SmallBanner() override {}
    void Hide_Left_SmallBannerEvent() override {}
    void Load_Right_SmallBanner() override {}
    void Show_Right_SmallBanner() override {}
    void Hide_Right_SmallBannerEvent() override {}
    bool IsMediumBannerReady() override { return false; }
    void LoadMediumBanner() override {}
    void ShowMediumBanner(AdPosition) override {}
    void HideMediumBannerEvent() override {}
    bool IsRewardedAdReady() override { return true; }
    void LoadRewardedVideo() override {}
    void ShowRewardedVideo(RewardUserDelegate reward) override { request("ShowRewardedVideo", std::move(reward)); }
    void LoadRewardedInterstitial() override {}
    void ShowRewardedInterstitialAd(RewardUserDelegate reward) override {
        request("ShowRewardedInterstitialAd", std::move(reward));
    }
    bool IsRewardedInterstitialAdReady() override { return true; }

    // The facade's own fields (its loading overlay) are set in screen data.
    static void declare(ClassDecl<FakeAds>& d) { d.base<Handler>(); }

private:
    void request(const char* name, RewardUserDelegate reward) {
        calls.push_back(name);
        pendingRewards.push_back(std::move(reward));
    }
};
