// The end of a level: completion, reward, failure and the end panels' buttons.
#include <set>

#include "tests/gameplay/gameplay_screen.h"

namespace {

class GameOutcomeTest : public GameplayTest {
protected:
    // After completion: the 5 s wait and the interstitial moment.
    void untilPanel() { seconds(5.5f); }
};

TEST_F(GameOutcomeTest, CompletingTheNewestLevelPaysUnlocksAndShowsThePanelAfterTheMoment) {
    // Preferences and setup values must be in place before launch(), which is when the level reads
    // them.
    prefs.setInt(Keys::Level, 1);
    prefs.setInt(Keys::coins, 40);
    launch();
    complete();
    // 40 + 100. The coins and the unlock are there at once, not after the panel.
    EXPECT_EQ(coins(), 140);
    EXPECT_EQ(SaveData::instance->Level(), 2);
    EXPECT_TRUE(shown("Canvas/CompleteBanner"));
    EXPECT_EQ(events().completed, 1);
    EXPECT_EQ(text("Canvas/LevelComplete/Reward"), "100");
    // The checks fall at 4.9, 5.1 and 5.5 s after completion: before the wait ends, during the ad
    // overlay, and after it.
    seconds(4.9f);
    EXPECT_FALSE(shown("Ads/Overlay"));
    EXPECT_FALSE(shown("Canvas/LevelComplete"));
    seconds(0.2f);
    EXPECT_TRUE(shown("Ads/Overlay")) << "the interstitial moment starts 5 s after completion";
    seconds(0.4f);
    EXPECT_TRUE(shown("Canvas/LevelComplete"));
    EXPECT_FALSE(shown("Canvas/CompleteBanner"));
    EXPECT_EQ(ads()->count("ShowInterstitialAd"), 1);
    EXPECT_FLOAT_EQ(audio.volume(), 0);
    EXPECT_EQ(at<UIParticle>("Canvas/Confetti").playCount(), 0);
    // The confetti comes later than the panel: not yet at 5.5 s, but played once by 7 s.
    seconds(1.5f);
    EXPECT_EQ(at<UIParticle>("Canvas/Confetti").playCount(), 1);

    gc().doubleRewardBtn();
    // Lets the pending video pay. The second 100 takes the coins from 140 to 240, and the button
    // is hidden so that it cannot be used again.
    ASSERT_TRUE(ads()->grant());
    EXPECT_EQ(coins(), 240) << "the reward is paid twice in all";
    EXPECT_EQ(text("Canvas/LevelComplete/Reward"), "200");
    EXPECT_FALSE(shown("Canvas/LevelComplete/Double"));
    EXPECT_EQ(gc().levels[0].gemReward, 10);
    EXPECT_EQ(coins(), 240);
}

TEST_F(GameOutcomeTest, UnlockCounterMovesOnlyForTheNewestLevelAndStopsOneAboveThePlayableCount) {
    struct Case {
        int level, current, playable, expected;
    };
    // Level counts unlocked levels from 1, while current is an index from 0, so the newest level
    // is the one where current + 1 equals Level. Replaying index 0 with 5 unlocked changes
    // nothing; 1 goes to 2; 2 goes to 3, one above the two playable; 3 stays.
    for (Case c : {Case{5, 0, 2, 5}, Case{1, 0, 2, 2}, Case{2, 1, 2, 3}, Case{3, 2, 2, 3}}) {
        SCOPED_TRACE(testing::Message() << "Level " << c.level << " current " << c.current);
        // fresh() comes first, so the values of the round before do not leak into this one.
        fresh();
        prefs.setInt(Keys::Level, c.level);
        setup.currentLevel = c.current;
        setup.playableLevels = c.playable;
        launch();
        int before = coins();
        complete();
        EXPECT_EQ(SaveData::instance->Level(), c.expected);
        EXPECT_EQ(coins(), before + 100) << "every completed level pays";
    }
}

TEST_F(GameOutcomeTest, LevelsWithoutACoinRewardHideTheCoinGroup) {
    struct Case {
        bool rewarded;
        int reward;
        bool doubleShown;
    };
    // Two ways to earn no coins: a level marked as unrewarded despite its 100, and a rewarded one
    // with 0. Just the first also hides the double button.
    for (Case c : {Case{false, 100, false}, Case{true, 0, true}}) {
        SCOPED_TRACE(c.rewarded);
        fresh();
        setup.rewarded = c.rewarded;
        setup.coinReward = c.reward;
        launch();
        complete();
        untilPanel();
        EXPECT_EQ(coins(), 0);
        EXPECT_TRUE(shown("Canvas/LevelComplete"));
        EXPECT_FALSE(shown("Canvas/LevelComplete/RewardCoins"));
        EXPECT_EQ(shown("Canvas/LevelComplete/Double"), c.doubleShown);
    }
}

TEST_F(GameOutcomeTest, ModeTwoCountsChaseLevels) {
    setup.mode = 2;
    prefs.setInt(Keys::LevelChase, 1);
    launch();
    complete();
    EXPECT_EQ(SaveData::instance->LevelChase(), 2);
    // Chase levels have a counter of their own, and the ordinary one must not even be created.
    EXPECT_FALSE(prefs.hasKey(Keys::Level));
    EXPECT_EQ(coins(), 100);
}

TEST_F(GameOutcomeTest, ModeThreeCompletionDoesNothingAtAll) {
    setup.mode = 3;
    launch();
    complete();
    // Well past the 5.5 s at which the panel would be up in the other modes.
    seconds(10);
    EXPECT_EQ(coins(), 0);
    EXPECT_FALSE(shown("Canvas/CompleteBanner"));
    EXPECT_FALSE(shown("Canvas/LevelComplete"));
    EXPECT_EQ(events().completed, 0);
    EXPECT_EQ(ads()->count("ShowInterstitialAd"), 0);
    // Compared with the count so far, because loads may already have been asked for during the
    // launch.
    int loads = ads()->count("LoadInterstitialAd");
    gc().NextBtn();
    EXPECT_EQ(ads()->count("LoadInterstitialAd"), loads + 1) << "next still preloads";
    EXPECT_FALSE(shown("Canvas/Loading"));
    EXPECT_TRUE(LoadScene::SceneName.empty());
}

TEST_F(GameOutcomeTest, OneOutcomePerVisit) {
    launch();
    complete();
    complete();
    EXPECT_EQ(coins(), 100) << "a second completion pays nothing";
    EXPECT_EQ(events().completed, 1);

    fresh();
    // A two-second limit makes the level fail by itself before complete() is called.
    setup.secs = 2;
    launch();
    seconds(2);
    ASSERT_TRUE(shown("Canvas/FailedBanner"));
    complete();
    EXPECT_EQ(coins(), 0) << "a failed level is not won afterwards";
    EXPECT_EQ(SaveData::instance->Level(), 1);
    EXPECT_FALSE(shown("Canvas/CompleteBanner"));
}

TEST_F(GameOutcomeTest, WithoutAnAdFacadeThePanelsNeverComeAndVideosDoNothing) {
    setup.withAds = false;
    launch();
    complete();
    // The panel waits for the ad moment to end, and with no ad facade that does not happen. Coins
    // and unlock are settled at completion, before the wait, so they are kept.
    seconds(10);
    EXPECT_TRUE(shown("Canvas/CompleteBanner"));
    EXPECT_FALSE(shown("Canvas/LevelComplete"));
    gc().doubleRewardBtn();
    gc().SkipLevel();
    EXPECT_EQ(coins(), 100);
    EXPECT_EQ(SaveData::instance->Level(), 2);
}

TEST_F(GameOutcomeTest, NextMovesOnOrPicksARandomLevelThatIsNeverTheLast) {
    launch();
    struct Case {
        int level, current, playable;
        int next;  // -1: random
    };
    // With 3 or 4 of 5 levels unlocked, next is current + 1. Once Level reaches the playable
    // count, as with 5 or 9 of 5, the choice is random among indices 0 to 3. With a single
    // playable level it stays at 0.
    for (Case c : {Case{3, 0, 5, 1}, Case{4, 3, 5, 4}, Case{5, 4, 5, -1}, Case{9, 1, 5, -1}, Case{1, 0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "Level " << c.level << " current " << c.current);
        prefs.setInt(Keys::Level, c.level);
        gc().playableLevels = c.playable;
        std::set<int> seen;
        // The set records which levels come up, not how often. With four equally likely levels,
        // the chance that 200 draws miss one is practically nil.
        for (int i = 0; i < (c.next < 0 ? 200 : 1); ++i) {
            // NextBtn changes this value, so it is put back before each draw.
            SaveData::instance->CurrentLevel = c.current;
            gc().NextBtn();
            seen.insert(SaveData::instance->CurrentLevel);
        }
        if (c.next >= 0) {
            EXPECT_EQ(seen, std::set<int>{c.next});
        } else {
            EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3})) << "uniform over all but the last playable level";
        }
    }
    EXPECT_EQ(LoadScene::SceneName, "Gameplay");
    EXPECT_TRUE(shown("Canvas/Loading"));
    EXPECT_FLOAT_EQ(audio.volume(), 1);
}

TEST_F(GameOutcomeTest, NextReloadsTheScreenWithTheNextLevel) {
    launch();
    gc().levels[0].coinReward = 999;
    gc().NextBtn();
    // A Ref turns false once its object is destroyed, which a plain pointer could not show.
    Ref<GameController> old = GameController::instance;
    seconds(0.5f);
    ASSERT_FALSE(old) << "the screen was loaded afresh";
    EXPECT_EQ(rt->screens().activeSceneName(), "Gameplay");
    EXPECT_EQ(SaveData::instance->CurrentLevel, 1);
    EXPECT_TRUE(shown("Levels/Level1"));
    EXPECT_EQ(find("Levels/Level0"), nullptr);
    EXPECT_EQ(gc().levels[0].coinReward, 100) << "run-time changes do not carry over";
}

TEST_F(GameOutcomeTest, SkipUnlocksOneMoreWithoutBoundAndMovesOn) {
    setup.currentLevel = 0;
    prefs.setInt(Keys::Level, 2);
    launch();
    gc().SkipLevel();
    // Ends the video without paying, so the unlock must wait for the reward and not for the button
    // press.
    ads()->dropRewards();
    EXPECT_EQ(SaveData::instance->Level(), 2) << "no video, no skip";
    int loads = ads()->count("LoadInterstitialAd");
    gc().SkipLevel();
    ASSERT_TRUE(ads()->grant());
    EXPECT_EQ(SaveData::instance->Level(), 3) << "raised beyond the two playable levels";
    // Two playable levels less the last leave index 0 as the only choice.
    EXPECT_EQ(SaveData::instance->CurrentLevel, 0) << "every level unlocked: a random one but the last";
    // Unlike NextBtn, skipping asks for no new interstitial.
    EXPECT_EQ(ads()->count("LoadInterstitialAd"), loads);
    EXPECT_TRUE(shown("Canvas/Loading"));
    EXPECT_EQ(LoadScene::SceneName, "Gameplay");
    // Time for the reload; the second skip then runs on the new controller and raises 3 to 4.
    seconds(0.5f);
    gc().SkipLevel();
    ASSERT_TRUE(ads()->grant());
    EXPECT_EQ(SaveData::instance->Level(), 4);
}

TEST_F(GameOutcomeTest, RestartReplaysTheSameLevelAndMainMenuLeaves) {
    setup.currentLevel = 1;
    launch();
    seconds(1);
    gc().restart();
    // Taken after restart() but before time passes, so it still refers to the old controller.
    Ref<GameController> old = GameController::instance;
    seconds(0.5f);
    ASSERT_FALSE(old);
    EXPECT_EQ(SaveData::instance->CurrentLevel, 1);
    EXPECT_TRUE(shown("Levels/Level1"));

    gc().mainMenu();
    // The target name is set at once, while the scene itself changes after some time has run.
    EXPECT_EQ(LoadScene::SceneName, "MainMenu");
    seconds(0.5f);
    EXPECT_EQ(rt->screens().activeSceneName(), "MainMenu");
}

}  // namespace
