/*
 * Checks the mapping from ad event members to analytics names, then the helper that sends those
 * names and writes log lines. The first two tests read the mapping directly and need no runtime.
 * The others run on the runtime fixture and compare what its analytics and log recorders hold
 * after each call, since an event and its log line are separate outputs that can differ in text or
 * appear without each other.
 */
#include <gtest/gtest.h>

#include <set>

#include "ads/AdmobAdsManager.h"
#include "ads/Admob_LogHelper.h"
#include "ads/Logging.h"
#include "tests/support/fixture.h"

namespace {

TEST(AdmobEventsTest, EightyNineDistinctNamesAndTheRewardMembersUnnamed) {
    std::set<std::string> names;
    std::vector<int> unnamed;
    for (int i = 0; i < kAdmobEventCount; ++i) {
        std::string_view n = admobEventName(static_cast<AdmobEvents>(i));
        if (n.empty())
            unnamed.push_back(i);
        else
            names.insert(std::string(n));
    }
    // The set drops duplicates, so 89 names plus the 6 unnamed indexes reach the 95 members only
    // if no two members share a name.
    EXPECT_EQ(names.size(), 89u);
    EXPECT_EQ(unnamed, (std::vector<int>{74, 75, 76, 88, 91, 94}));
    EXPECT_EQ(enumInfo(AdmobEvents{}).members.size(), 95u);
    // Index 94 has no event name but keeps its enum name. Inserting a member before it shifts this
    // index and the unnamed list.
    EXPECT_EQ(*enumInfo(AdmobEvents{}).nameOf(94), "RewardedInterstitialAdReward_L_ECPM");
}

TEST(AdmobEventsTest, MembersMapToTheirFormatStepAndTier) {
    struct Case {
        AdmobEvents member;
        const char* name;
    };
    // The strings are written out because they can't be derived from the member: iAd and rAd use
    // NoInventery where MB uses NoInventory.
    const Case cases[] = {
        {AdmobEvents::Initializing, "AdmobInitializing"},
        {AdmobEvents::Initialized, "AdmobInitialized"},
        {AdmobEvents::LoadInterstitial_High_Ecpm, "Admob_iAd_LoadRequest_H_Ecpm"},
        {AdmobEvents::Interstilial_NoInventory_Medium_Ecpm, "Admob_iAd_NoInventery_M_Ecpm"},
        {AdmobEvents::Interstitial_Loaded_Low_Ecpm, "Admob_iAd_Loaded_L_Ecpm"},
        {AdmobEvents::SmallBannner_Loaded_MediumEcpm, "Admob_AB_Loaded_M_Ecpm"},
        {AdmobEvents::SmallBanner_Displayed_HighEcpm, "Admob_AB_Displayed_H_Ecpm"},
        {AdmobEvents::MediumBanner_NoInventory_LowEcpm, "Admob_MB_NoInventory_L_Ecpm"},
        {AdmobEvents::ShowRewardedVideo_Medium_Ecpm, "Admob_rAd_ShowCall_M_Ecpm"},
        {AdmobEvents::RewardedVideo_NoInventory_High_Ecpm, "Admob_rAd_NoInventery_H_Ecpm"},
        {AdmobEvents::LoadRewardedInterstitialAd_L_ECPM, "Admob_riAd_LoadRequest_L_Ecpm"},
        {AdmobEvents::RewardedInterstitialAdClosed_M_ECPM, "Admob_riAd_Closed_M_Ecpm"},
        {AdmobEvents::RewardedInterstitialAdDisplayed_L_ECPM, "Admob_riAd_Displayed_L_Ecpm"},
    };
    for (const Case& c : cases) EXPECT_EQ(admobEventName(c.member), c.name) << static_cast<int>(c.member);
}

class LogHelperTest : public RuntimeTest {};

TEST_F(LogHelperTest, LogSenderSendsNamedMembersAndIgnoresTheRewardOnes) {
    // This member maps to an empty name, which must stop both the event and the line.
    Admob_LogHelper::LogSender(AdmobEvents::RewardedAdReward_H_ECPM);
    EXPECT_TRUE(analytics.events().empty());
    EXPECT_TRUE(log.lines().empty());
    Admob_LogHelper::LogSender(AdmobEvents::Initializing);
    EXPECT_EQ(analytics.events(), std::vector<std::string>{"AdmobInitializing"});
    ASSERT_EQ(log.lines().size(), 1u);
    // The prefix belongs to the log line only; the event above is sent without it.
    EXPECT_EQ(log.lines()[0].text, "QZ >> AdmobInitializing");
}

TEST_F(LogHelperTest, WithLogsOnEventsAreStillSentButNoLineIsWritten) {
    // Setting this to true is what silences the lines here, for LogGAEvent and for plain Log
    // alike.
    AdmobAdsManager::Logs = true;
    Admob_LogHelper::LogGAEvent("Custom_Event");
    Logging::Log("anything");
    EXPECT_EQ(analytics.events(), std::vector<std::string>{"Custom_Event"});
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LogHelperTest, LevelMilestonesLineThenEventAndTheFailLineSaysLevelNumber) {
    struct Case {
        void (*op)(std::string_view, int);
        int level;
        const char* line;
        const char* event;
    };
    const Case cases[] = {
        {&Admob_LogHelper::MissionOrLevelStartedEventLog, 3, "QZ >> LevelStarted_Chase_Level_3",
         "LevelStarted_Chase_Level_3"},
        {&Admob_LogHelper::MissionOrLevelFailEventLog, 3, "QZ >> LevelFail_Chase_Level_Number_3",
         "LevelFail_Chase_Level_3"},
        {&Admob_LogHelper::MissionOrLevelCompletedEventLog, -12, "QZ >> LevelComplete_Chase_Level_-12",
         "LevelComplete_Chase_Level_-12"},
    };
    for (const Case& c : cases) {
        // Only the log is emptied between cases. Events pile up, so the check below looks at the
        // last one.
        log.clear();
        c.op("Chase", c.level);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, c.line);
        EXPECT_EQ(analytics.events().back(), c.event);
    }
}

}  // namespace
