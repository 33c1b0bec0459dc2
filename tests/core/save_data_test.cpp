/*
 * Checks the balances, levels and composed key strings behind the game's saved state. The tests
 * write through SaveData::instance, then read the result back from its getters, from the static
 * callback lists for coins and gems, or from the fixture's preferences. The key tests stand apart:
 * they call Keys directly and need no running game.
 */
#include <limits>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "tests/support/fixture.h"

namespace {

class SaveDataTest : public RuntimeTest {};

// Redraw and Other raise the same count but are different operations on one target, which the
// unsubscribe test relies on.
struct Counter {
    int calls = 0;
    void Redraw() { ++calls; }
    void Other() { ++calls; }
};

TEST_F(SaveDataTest, FreshInstallDefaults) {
    SaveData& s = *SaveData::instance;
    EXPECT_EQ(s.Coins(), 0);
    EXPECT_EQ(s.Gems(), 0);
    EXPECT_EQ(s.Level(), 1);
    EXPECT_EQ(s.LevelChase(), 1);
    EXPECT_EQ(s.ModeID(), 1);
    EXPECT_EQ(s.finalPlayer(), 0);
    EXPECT_EQ(s.CurrentLevel, 1);
    EXPECT_EQ(s.CurrentLevelParkour, 1);
}

TEST_F(SaveDataTest, EveryWriteNotifiesItsOwnListOnceInOrder) {
    Counter cash, gems;
    std::vector<int> order;
    SaveData::allCashUpdate += Callback::of(&cash, &Counter::Redraw);
    // A callback can also be built from a target, an operation name and a callable. The target is
    // null here because the lambda captures what it needs.
    SaveData::allCashUpdate += {nullptr, "second", [&] { order.push_back(2); }};
    SaveData::allGemsUpdate += Callback::of(&gems, &Counter::Redraw);
    SaveData::instance->setCoins(10);
    SaveData::instance->setCoins(10);  // the same value still notifies
    EXPECT_EQ(cash.calls, 2);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(gems.calls, 0);
    SaveData::instance->setGems(3);
    EXPECT_EQ(gems.calls, 1);
    EXPECT_EQ(cash.calls, 2);
    EXPECT_EQ(prefs.getInt("coins"), 10);
    EXPECT_EQ(prefs.getInt("gems"), 3);
}

// Removal matches on target and operation, not on the identity of the callback object, since each
// -= builds a new one. After the three removals only b is left, so setCoins(1) raises b.calls to 1
// and leaves a.calls at 0.
TEST_F(SaveDataTest, UnsubscribingWithANewCallbackOfTheSameTargetAndOperationRemovesIt) {
    Counter a, b;
    SaveData::allCashUpdate += Callback::of(&a, &Counter::Redraw);
    SaveData::allCashUpdate += Callback::of(&b, &Counter::Redraw);
    SaveData::allCashUpdate -= Callback::of(&a, &Counter::Other);  // other operation: nothing
    SaveData::allCashUpdate -= Callback::of(&a, &Counter::Redraw);
    SaveData::allCashUpdate -= Callback::of(&a, &Counter::Redraw);  // not registered: nothing
    SaveData::instance->setCoins(1);
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(b.calls, 1);
}

TEST_F(SaveDataTest, NegativeBalanceIsStoredUnchanged) {
    SaveData::instance->setCoins(-250);
    EXPECT_EQ(SaveData::instance->Coins(), -250);
}

TEST_F(SaveDataTest, PaymentsStopAtTheEndsOfTheIntRangeInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const struct {
        int balance, amount, after;
    } cases[] = {{100, 250, 350},   {kMax - 100, 250, kMax}, {kMax, 7500, kMax},  {kMax, kMax, kMax},
                 {-250, 100, -150}, {kMin + 10, -50, kMin},  {kMax, -1, kMax - 1}};
    // Each balance is set afresh, so no case inherits the last one's result. For example kMax -
    // 100 plus 250 would pass the top by 150 and stays at kMax, while kMin + 10 minus 50 would
    // fall 40 below the bottom and stays at kMin.
    for (const auto& c : cases) {
        SaveData::instance->setCoins(c.balance);
        SaveData::instance->addCoins(c.amount);
        EXPECT_EQ(SaveData::instance->Coins(), c.after) << c.balance << " + " << c.amount;
        SaveData::instance->setGems(c.balance);
        SaveData::instance->addGems(c.amount);
        EXPECT_EQ(SaveData::instance->Gems(), c.after) << c.balance << " + " << c.amount;
    }
}

TEST_F(SaveDataTest, RelaunchResetsOnlyTheCurrentLevelFields) {
    rt->screens().registerScreen("Empty",
                                 [](engine::World&, std::vector<engine::Object*>&, std::string&) { return true; });
    // All four values differ from the default of 1, so a reset shows up, and so does a value
    // wrongly reset.
    SaveData::instance->setLevel(5);
    SaveData::instance->setLevelChase(3);
    SaveData::instance->CurrentLevel = 4;
    SaveData::instance->CurrentLevelParkour = 2;
    ASSERT_TRUE(rt->relaunch("Empty"));
    EXPECT_EQ(SaveData::instance->CurrentLevel, 1);
    EXPECT_EQ(SaveData::instance->CurrentLevelParkour, 1);
    EXPECT_EQ(SaveData::instance->Level(), 5);
    EXPECT_EQ(SaveData::instance->LevelChase(), 3);
}

TEST(Keys, ComposedKeysAreConcatenationsAndCollideAsStored) {
    struct Case {
        std::string key, expected;
    };
    // No separator stands between the numbers, so (3, 12) and (31, 2) both end in 312 and share
    // one stored entry. Changing the format would leave values saved under the old keys unread.
    const Case cases[] = {
        {Keys::colorPurchased(3, 12), "colorPurchased312"},
        {Keys::colorPurchased(31, 2), "colorPurchased312"},
        {Keys::PlayerColor(7), "PlayerColor7playerStats"},
        {Keys::UnlockedPlayer(10), "UnlockedPlayer10"},
        {Keys::tyrePurchased(0, 0), "tyrePurchased00"},
        {Keys::spoilerPurchased(2, 3), "spoilerPurchased23"},
        {Keys::decalsPurchased(1, 10), "decalsPurchased110"},
        {Keys::PlayerTyres(4), "PlayerTyres4"},
        {Keys::PlayerSpoilers(4), "PlayerSpoilers4"},
        {Keys::PlayerDecals(4), "PlayerDecals4"},
        {Keys::Day(0), "Day0"},
        {Keys::compose("x", -3), "x-3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
}

}  // namespace
