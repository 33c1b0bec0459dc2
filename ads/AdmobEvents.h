// The ad-lifecycle analytics codes and the event name each one is sent as.
#pragma once

#include <string_view>

#include "platform/reflect.h"

// Every member in value order, 0 to 94.
// One entry a line, as the list is read and diffed: the formatter would pack them.
// clang-format off
#define THROTTLE_ADMOB_EVENTS(X)                                                                                                              \
    X(Initializing)                                                                                                                           \
    X(Initialized) X(LoadInterstitial_High_Ecpm) X(LoadInterstitial_Medium_Ecpm) X(LoadIntersitiatial_Low_Ecpm) X(                            \
        ShowInterstitial_High_Ecpm) X(ShowInterstitial_Medium_Ecpm) X(ShowIntersititial_Low_Ecpm) X(Interstitial_WillDisplay_High_Ecpm)       \
        X(Interstitial_WillDisplay_Medium_Ecpm) X(Interstitial_WillDisplay_Low_Ecpm) X(Interstitial_Displayed_High_Ecpm) X(                   \
            Interstilial_Displayed_Medium_Ecpm) X(Interstital_Displayed_Low_Ecpm) X(Interstitial_NoInventory_High_Ecpm)                       \
            X(Interstilial_NoInventory_Medium_Ecpm) X(Interstitial_NoInventory_Low_Ecpm) X(Interstitial_Closed_High_Ecpm) X(                  \
                Interstitial_Closed_Medium_Ecpm) X(Interstitial_Closed_Low_Ecpm) X(Interstitial_Loaded_High_Ecpm)                             \
                X(Interstitial_Loaded_Medium_Ecpm) X(Interstitial_Loaded_Low_Ecpm) X(SmallBanner_Load_HighEcpm) X(                            \
                    SmallBanner_Load_MediumEcpm) X(SmallBanner_Load_LowEcpm) X(SmallBanner_Show_HighEcpm) X(SmallBanner_Show_MediumEcpm)      \
                    X(SmallBanner_Show_LowEcpm) X(SmallBanner_Loaded_HighEcpm) X(SmallBannner_Loaded_MediumEcpm) X(                           \
                        SmallBanner_Loaded_LowEcpm) X(SmallBanner_Displayed_HighEcpm) X(SmallBanner_Displayed_MediumEcpm)                     \
                        X(SmallBanner_Displayed_LowEcpm) X(SmallBanner_NoInventory_HighEcpm) X(SmallBanner_NoInventory_MediumEcpm) X(         \
                            SmallBanner_NoInventory_LowEcpm) X(MediumBanner_Load_HighEcpm) X(MediumBanner_Load_MediumEcpm)                    \
                            X(MediumBanner_Load_LowEcpm) X(MediumBanner_Show_HighEcpm) X(MediumBanner_Show_MediumEcpm) X(                     \
                                MediumBanner_Show_LowEcpm) X(MediumBanner_Loaded_HighEcpm) X(MediumBanner_Loaded_MediumEcpm)                  \
                                X(MediumBanner_Loaded_LowEcpm) X(MediumBanner_Displayed_HighEcpm) X(                                          \
                                    MediumBanner_Displayed_MediumEcpm) X(MediumBanner_Displayed_LowEcpm) X(MediumBanner_NoInventory_HighEcpm) \
                                    X(MediumBanner_NoInventory_MediumEcpm) X(MediumBanner_NoInventory_LowEcpm) X(                             \
                                        LoadRewardedVideo_High_Ecpm) X(LoadRewardedVideo_Medium_Ecpm) X(LoadRewardedVideo_Low_Ecpm)           \
                                        X(ShowRewardedVideo_High_Ecpm) X(ShowRewardedVideo_Medium_Ecpm) X(                                    \
                                            ShowRewardedVideo_Low_Ecpm) X(RewardedVideo_WillDisplay_High_Ecpm)                                \
                                            X(RewardedVideo_WillDisplay_Medium_Ecpm) X(RewardedVideo_WillDisplay_Low_Ecpm) X(                 \
                                                RewardedVideo_Displayed_High_Ecpm) X(RewardedVideo_Displayed_Medium_Ecpm)                     \
                                                X(RewardedVideo_Displayed_Low_Ecpm) X(RewardedVideo_NoInventory_High_Ecpm) X(                 \
                                                    RewardedVideo_NoInventory_Medium_Ecpm) X(RewardedVideo_NoInventory_Low_Ecpm)              \
                                                    X(RewardedVideo_Closed_High_Ecpm) X(RewardedVideo_Closed_Medium_Ecpm) X(                  \
                                                        RewardedVideo_Closed_Low_Ecpm) X(RewardedVideo_Loaded_High_Ecpm)                      \
                                                        X(RewardedVideo_Loaded_Medium_Ecpm) X(                                                \
                                                            RewardedVideo_Loaded_Low_Ecpm) X(RewardedAdReward_H_ECPM)                         \
                                                            X(RewardedAdReward_M_ECPM) X(RewardedAdReward_L_ECPM) X(                          \
                                                                LoadRewardedInterstitialAd_H_ECPM) X(LoadRewardedInterstitialAd_M_ECPM)       \
                                                                X(LoadRewardedInterstitialAd_L_ECPM) X(                                       \
                                                                    ShowRewardedInterstitialAd_H_ECPM) X(ShowRewardedInterstitialAd_M_ECPM)   \
                                                                    X(ShowRewardedInterstitialAd_L_ECPM) X(                                   \
                                                                        RewardedInterstitialNoInventory_H_ECPM)                               \
                                                                        X(RewardedInterstitialNoInventory_M_ECPM) X(                          \
                                                                            RewardedInterstitialNoInventory_L_ECPM)                           \
                                                                            X(RewardedInterstitialAdDisplayed_H_ECPM) X(                      \
                                                                                RewardedInterstitialAdClosed_H_ECPM)                          \
                                                                                X(RewardedInterstitialAdReward_H_ECPM) X(                     \
                                                                                    RewardedInterstitialAdDisplayed_M_ECPM)                   \
                                                                                    X(RewardedInterstitialAdClosed_M_ECPM) X(                 \
                                                                                        RewardedInterstitialAdReward_M_ECPM)                  \
                                                                                        X(RewardedInterstitialAdDisplayed_L_ECPM)             \
                                                                                            X(RewardedInterstitialAdClosed_L_ECPM)            \
                                                                                                X(RewardedInterstitialAdReward_L_ECPM)
// clang-format on

#define THROTTLE_ADMOB_EVENT_MEMBER(name) name,
// Values come from the position in the list, starting at 0: Initializing is 0,
// LoadInterstitial_High_Ecpm is 2 and RewardedInterstitialAdReward_L_ECPM is 94. The table in
// AdmobEvents.cpp refers to members by these numbers, so inserting, removing or moving an entry
// shifts every later value and gives those members the names of their neighbours. A new member
// belongs at the end of the list, together with a higher kAdmobEventCount and, if it is to have an
// analytics name, a place in a row of that table. The member macro adds a comma after each name,
// and an enum allows the last one.
enum class AdmobEvents : int { THROTTLE_ADMOB_EVENTS(THROTTLE_ADMOB_EVENT_MEMBER) };
#undef THROTTLE_ADMOB_EVENT_MEMBER

// Kept by hand: it must be the last value plus one, here 94 + 1 = 95, and nothing in the enum
// makes the compiler compare the two. It sizes the name table and bounds the range check in
// admobEventName. If it stayed at 95 after a 96th member was added, value 95 would fail the check
// and get an empty name, and a table row that mentions 95 would write past the end of the array.
constexpr int kAdmobEventCount = 95;

// An overload chosen by the type of its argument; the value passed makes no difference, and the
// same object is returned each time. It is built from the same list as the enum, so a member added
// there shows up in it without a further edit. Its texts are the members' source names, which
// differ from the event names that admobEventName returns: value 0 is "Initializing" here and
// "AdmobInitializing" there.
const EnumInfo& enumInfo(AdmobEvents);

// The analytics event name of a member; empty for the reward members, which
// are never sent.
std::string_view admobEventName(AdmobEvents e);
