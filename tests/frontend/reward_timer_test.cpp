/*
 * Drives a seven-slot daily reward calendar by moving a simulated local clock, then reads back the
 * buttons, texts, stored preferences and coins. launchCalendar builds the objects, starts them and
 * runs one frame; later() moves the clock and runs one more. Preferences and the countdown start
 * have to be set before the launch, because the tests expect the calendar to take them up as it
 * starts. Progress is kept in the preferences, not in the screen objects, which is why a destroyed
 * and rebuilt calendar can go on from the same slot.
 */
#include <string>
#include <vector>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "frontend/RewardTimer.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

// Stored times in the tests are placed against this moment: 2026-12-07T08:30:00 is one hour before
// it, and 2026-12-05T08:00:00 is two days and an hour and a half before it.
const LocalDateTime kMonday{2026, 12, 7, 9, 30, 0};
constexpr double kDay = 86400;

class RewardTimerTest : public FrontendTest {
protected:
    RewardTimer* timer = nullptr;
    engine::Object* root = nullptr;

    void SetUp() override {
        FrontendTest::SetUp();
        localClock.set(kMonday, 0);
    }
    // The calendar screen: seven hidden buttons, highlights and covers, labelled slots, a hidden panel.
    void buildCalendar(float countdownStart = 0) {
        root = object("Calendar");
        timer = add<RewardTimer>(root);
        // Set before start(), so the calendar finds it as if it came from the screen's own data.
        timer->timeRemaining = countdownStart;
        // Index i means the same slot in all four lists, so they have to grow together. Everything
        // hangs below root, so destroying root takes the whole calendar along.
        for (int i = 0; i < RewardTimer::slots; ++i) {
            std::string n = std::to_string(i);
            timer->ClaimBtns.emplace_back(&button("Claim" + n, root, false)->gameObject());
            timer->aCTIVATEDrEWARDiMG.emplace_back(object("Glow" + n, root, false));
            timer->Claimed.emplace_back(labelled("Slot" + n, root, "DAY " + n));
            timer->BlackBg.emplace_back(object("Cover" + n, root, false));
        }
        timer->ThisPanel = object("Panel", root, false);
        timer->timeText = add<Text>(object("Countdown", root));
        timer->CardPanel = object("Card", root, false);
        timer->Notify = object("Notify", root, false);
        timer->CardText = add<Text>(object("CardText", root));
    }
    void launchCalendar(float countdownStart = 0) {
        buildCalendar(countdownStart);
        start();
        frames(1);
    }
    // The screen is left and entered again (a later start of the app or of the screen).
    void restartCalendar() {
        // root and timer point at the new objects after this, so pointers taken from the old
        // calendar must not be used. The preferences are left alone, and the countdown start goes
        // back to 0.
        root->destroy();
        frames(1);
        launchCalendar();
    }
    void later(double seconds) {
        // The frame lasts 0.02 s however far the clock jumps, so a change that matches the seconds
        // must come from the local clock and not from frame time. A negative value turns the clock
        // back.
        localClock.advance(seconds);
        rt->frame(0.02f);
    }
    // Slots whose button is on offer.
    std::vector<int> offered() const {
        std::vector<int> out;
        for (int i = 0; i < RewardTimer::slots; ++i)
            if (timer->ClaimBtns[static_cast<std::size_t>(i)]->activeSelf()) {
                // Checks on the way that an offered button has its highlight. A highlight lit
                // without its button is not noticed here.
                EXPECT_TRUE(timer->aCTIVATEDrEWARDiMG[static_cast<std::size_t>(i)]->activeSelf()) << i;
                out.push_back(i);
            }
        return out;
    }
    bool notifyShown() const { return timer->Notify->activeSelf(); }
    // A missing key reads as 0 too, so this cannot tell a fresh start from a stored slot 0.
    int slot() { return prefs.getInt(Keys::lastClaimedDay, 0); }
};

TEST_F(RewardTimerTest, TheFirstRunOffersSlotZeroAtOnceAndOpensThePanel) {
    launchCalendar();
    EXPECT_EQ(offered(), std::vector<int>{0});
    EXPECT_TRUE(notifyShown());
    EXPECT_TRUE(timer->ThisPanel->activeSelf());
    EXPECT_FALSE(timer->timeText->enabled());
    frames(10);
    EXPECT_EQ(slot(), 0) << "a new week offers its slot without advancing";
}

TEST_F(RewardTimerTest, ClaimingSlotZeroPaysMarksAndRestartsTheDay) {
    SaveData::instance->setCoins(5);
    launchCalendar();
    timer->ClaimReward(0);
    // 5 coins at the start plus 250 for slot 0.
    EXPECT_EQ(SaveData::instance->Coins(), 255);
    EXPECT_EQ(timer->CardText->text, "250");
    EXPECT_EQ(labelOf(timer->Claimed[0].get()), "COLLECTED");
    EXPECT_TRUE(timer->BlackBg[0]->activeSelf());
    EXPECT_TRUE(timer->CardPanel->activeSelf());
    EXPECT_FALSE(timer->ClaimBtns[0]->activeSelf());
    EXPECT_FALSE(timer->aCTIVATEDrEWARDiMG[0]->activeSelf());
    EXPECT_TRUE(timer->timeText->enabled());
    EXPECT_EQ(prefs.getInt(Keys::Day(0), 0), 1);
    EXPECT_EQ(slot(), 0);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(prefs.getInt(Keys::clicked, -1), 0);
    EXPECT_EQ(prefs.getString(Keys::LastClaimed), "2026-12-07T09:30:00");

    later(0.02);
    // 86400 - 0.02 leaves 86399.98 s, and fractions are cut off, not rounded, so the text reads
    // 23:59:59.
    EXPECT_EQ(timer->timeText->text, "23:59:59");
    EXPECT_FALSE(notifyShown());
    later(1.0);
    EXPECT_EQ(timer->timeText->text, "23:59:58");
    EXPECT_LT(timer->timeRemaining, 86399.0f);
}

TEST_F(RewardTimerTest, TheNextSlotComesAfterAWholeDayAndAdvancesOnceHoweverLongThePlayerWaits) {
    launchCalendar();
    timer->ClaimReward(0);
    // One second short of the full day, so that the next step lands exactly on 86400 s and shows
    // that the limit itself counts as due.
    later(kDay - 1);
    EXPECT_TRUE(offered().empty());
    EXPECT_FALSE(notifyShown());
    later(1);
    EXPECT_EQ(offered(), std::vector<int>{1});
    EXPECT_TRUE(notifyShown());
    EXPECT_EQ(slot(), 1);
    // The value is 1 while a slot is due and 0 after a claim, as the previous test shows.
    EXPECT_EQ(prefs.getInt(Keys::clicked, 0), 1);
    EXPECT_EQ(timer->timeRemaining, 0.0f);
    // Four more days pass without a claim. The slot must stay at 1, or a player who is away would
    // lose rewards.
    later(3 * kDay);
    later(kDay);
    EXPECT_EQ(slot(), 1);
    EXPECT_EQ(offered(), std::vector<int>{1});

    timer->ClaimReward(1);
    EXPECT_EQ(SaveData::instance->Coins(), 250 + 500);
    // Claiming does not move the slot; it advances when the next full day has passed.
    EXPECT_EQ(slot(), 1);
    later(kDay);
    EXPECT_EQ(slot(), 2);
}

TEST_F(RewardTimerTest, SlotSixPaysTheMostAndStartsANewWeek) {
    // Sets up a week with slots 0 to 5 claimed and slot 6 already due. With clicked at 1 the start
    // must offer slot 6 as it is, although more than two days have passed since the last claim.
    for (int d = 0; d < 6; ++d) prefs.setInt(Keys::Day(d), 1);
    prefs.setInt(Keys::lastClaimedDay, 6);
    prefs.setInt(Keys::clicked, 1);
    prefs.setString(Keys::LastClaimed, "2026-12-05T08:00:00");
    launchCalendar();
    EXPECT_EQ(offered(), std::vector<int>{6}) << "a slot due but unclaimed is offered at the next start";
    EXPECT_TRUE(timer->ThisPanel->activeSelf());
    EXPECT_EQ(labelOf(timer->Claimed[5].get()), "COLLECTED");
    EXPECT_EQ(labelOf(timer->Claimed[6].get()), "DAY 6");

    timer->ClaimReward(6);
    EXPECT_EQ(SaveData::instance->Coins(), 7500);
    EXPECT_EQ(timer->CardText->text, "7500");
    EXPECT_EQ(slot(), 0);
    // The default of -1 means the flags must be present and 0, not just deleted.
    for (int d = 0; d < 7; ++d) EXPECT_EQ(prefs.getInt(Keys::Day(d), -1), 0) << d;
    // Notify is read after a frame has run, as in the other claim tests, not straight after the
    // claim.
    rt->frame(0.02f);
    EXPECT_FALSE(notifyShown()) << "nothing is due in the new week yet";
    later(kDay);
    EXPECT_EQ(offered(), std::vector<int>{0});
    EXPECT_TRUE(notifyShown());
    // The new week begins by offering slot 0, so this day must not move the slot on to 1.
    EXPECT_EQ(slot(), 0);
}

TEST_F(RewardTimerTest, ADueSlotLeftUnclaimedIsOfferedAgainAtTheNextStart) {
    launchCalendar();
    timer->ClaimReward(0);
    later(kDay + 60);
    EXPECT_EQ(slot(), 1);
    restartCalendar();
    EXPECT_EQ(offered(), std::vector<int>{1});
    EXPECT_TRUE(timer->ThisPanel->activeSelf());
    EXPECT_EQ(slot(), 1) << "it does not advance a second time";
    EXPECT_EQ(labelOf(timer->Claimed[0].get()), "COLLECTED");
    EXPECT_FALSE(timer->BlackBg[0]->activeSelf()) << "covers are not restored at start";
}

TEST_F(RewardTimerTest, TurningTheClockBackMakesNothingDue) {
    launchCalendar();
    timer->ClaimReward(0);
    // The claim now lies two days in the future. The next step brings the clock to 86390 s after
    // the claim and the last one to 86400 s, so going back neither shortens nor restarts the wait.
    later(-2 * kDay);
    EXPECT_TRUE(offered().empty());
    later(2 * kDay + kDay - 10);
    EXPECT_TRUE(offered().empty());
    later(10);
    EXPECT_EQ(offered(), std::vector<int>{1});
}

TEST_F(RewardTimerTest, AClaimTimeThatCannotBeReadCountsAsNeverClaimed) {
    // Slot 0 is marked as claimed but its time is not in the year-first form the calendar writes.
    // With no usable time the wait is over at once, and slot 1 is next.
    prefs.setInt(Keys::Day(0), 1);
    prefs.setString(Keys::LastClaimed, "12/07/2026 09:30:00");
    launchCalendar();
    EXPECT_TRUE(log.containsError("cannot read LastClaimed"));
    EXPECT_EQ(offered(), std::vector<int>{1});
    EXPECT_TRUE(timer->ThisPanel->activeSelf());
}

TEST_F(RewardTimerTest, TheCountdownStartsFromTheScreenValueLessTheStoredElapsedTime) {
    prefs.setInt(Keys::Day(0), 1);
    prefs.setString(Keys::LastClaimed, "2026-12-07T08:30:00");
    prefs.setFloat(Keys::Timepassed, 3600);
    launchCalendar(86400);
    // 86400 from the screen less 3600 stored gives 82800 s, which is 23:00:00. The next 0.02 s
    // drops the text to 22:59:59.
    EXPECT_NEAR(timer->timeRemaining, 82800.0f, 0.1f);
    EXPECT_EQ(timer->timeText->text, "23:00:00");
    later(0.02);
    EXPECT_EQ(timer->timeText->text, "22:59:59");
    EXPECT_FLOAT_EQ(prefs.getFloat(Keys::Timepassed, 0), 3600.0f) << "an hour since the claim by the local clock";
    EXPECT_TRUE(offered().empty());
    EXPECT_TRUE(timer->timeText->enabled());
}

TEST_F(RewardTimerTest, TheCountdownKeepsPaceWithTheClockAndStopsAtZero) {
    launchCalendar();
    timer->ClaimReward(0);
    // The clock decides, however the frames fall: an hour of clock in one frame is an hour off.
    for (int hour = 1; hour <= 23; ++hour) {
        // Each hour arrives in a single 0.02 s frame. After 23 of them 3600 s are left, and 3599
        // more leave one.
        later(3600);
        EXPECT_NEAR(timer->timeRemaining, kDay - 3600.0 * hour, 0.05) << hour;
    }
    later(3599);
    EXPECT_EQ(timer->timeText->text, "00:00:01");
    // Running out shows zeros, never a negative field, and the next slot comes due.
    later(1.5);
    EXPECT_EQ(timer->timeText->text, "00:00:00");
    EXPECT_EQ(timer->timeRemaining, 0.0f);
    EXPECT_EQ(offered(), std::vector<int>{1});
    later(60);
    EXPECT_EQ(timer->timeText->text, "00:00:00");
    EXPECT_EQ(RewardTimer::formatTime(-0.02f), "00:00:00");
}

TEST_F(RewardTimerTest, ASlotOutsideTheWeekPaysNothing) {
    launchCalendar();
    timer->ClaimReward(7);
    timer->ClaimReward(-1);
    EXPECT_EQ(SaveData::instance->Coins(), 0);
    // A refused claim must not store a time, or it would start a day's wait for nothing.
    EXPECT_FALSE(prefs.hasKey(Keys::LastClaimed));
    EXPECT_TRUE(log.containsError("slot 7"));
}

TEST_F(RewardTimerTest, PayoutsAndCountdownText) {
    const std::vector<int> pay{250, 500, 1000, 1500, 2500, 5000, 7500};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(RewardTimer::payout(i), pay[static_cast<std::size_t>(i)]);
    // Covers the edges: fractions are cut off, hours run past 24 (90000 s is 25:00:00), and both
    // negative times and 172800 s, a full 48 hours, show zeros.
    const std::vector<std::pair<float, std::string>> times{
        {0, "00:00:00"},     {59.9f, "00:00:59"},  {3661, "01:01:01"},   {86399.98f, "23:59:59"},
        {90000, "25:00:00"}, {172799, "47:59:59"}, {172800, "00:00:00"}, {-1, "00:00:00"}};
    for (const auto& [t, text] : times) EXPECT_EQ(RewardTimer::formatTime(t), text) << t;
}

TEST_F(RewardTimerTest, QuittingStoresTheLeaveTime) {
    launchCalendar();
    rt->quit();
    // The leave time is stored as clock ticks in decimal text, unlike the claim time, which is a
    // date.
    EXPECT_EQ(prefs.getString(Keys::LeaveTimeData), std::to_string(localClock.ticks()));
}

TEST_F(RewardTimerTest, TheCalendarNeedsSevenOfEachSlotObject) {
    buildCalendar();
    // Leaves six covers beside seven of the rest. validate() is called without start(), so the
    // calendar does not run with the short list.
    timer->BlackBg.pop_back();
    DataProblems problems;
    classInfo<RewardTimer>().validate(*timer, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "BlackBg");
}

}  // namespace
