/*
 * Drives coin and gem labels through SaveData's setters and checks the text they end up showing.
 * An enabled label joins one of SaveData's two static lists, and setCoins() or setGems() redraws
 * the labels in the matching list before returning, so a check can follow a write with no frame
 * between. The list sizes are checked as well, because disabling, hiding or destroying a label has
 * to take it out again.
 */
#include "core/SaveData.h"
#include "frontend/CashUpdate.h"
#include "platform/ui_widgets.h"
#include "tests/support/fixture.h"

namespace {

class CashUpdateTest : public RuntimeTest {
protected:
    // A label object with its Text and a CashUpdate pointing at it.
    CashUpdate* label(const std::string& name, bool cash, bool gems, bool active = true) {
        auto* o = object(name, nullptr, active);
        Text* t = add<Text>(o);
        t->text = "unset";
        auto* c = add<CashUpdate>(o);
        c->cash = cash;
        c->gems = gems;
        // Both fields share one Text, so whichever kind the component draws, the result lands
        // where shown() reads it.
        c->CashText = t;
        c->GemsText = t;
        return c;
    }
    static const std::string& shown(CashUpdate* c) { return c->CashText->text; }
};

TEST_F(CashUpdateTest, CoinLabelRedrawsOnEveryCoinWriteAndGemLabelDoesNot) {
    prefs.setInt("coins", 300);
    prefs.setInt("gems", 4);
    auto* coins = label("Coins", true, false);
    auto* gems = label("Gems", false, true);
    start();
    frames(1);
    EXPECT_EQ(shown(coins), "300");
    EXPECT_EQ(shown(gems), "4");

    SaveData::instance->setCoins(200);  // a purchase
    EXPECT_EQ(shown(coins), "200") << "at once, not on the next frame";
    // The marker exposes an unwanted redraw: if the coin write below refreshed gem labels too,
    // "12"-style text would replace it.
    gems->GemsText->text = "untouched";
    SaveData::instance->setCoins(-20);
    EXPECT_EQ(shown(coins), "-20");
    EXPECT_EQ(gems->GemsText->text, "untouched");
    SaveData::instance->setGems(12);
    EXPECT_EQ(gems->GemsText->text, "12");
}

TEST_F(CashUpdateTest, BothSetIsACoinLabelAndNeitherRegistersNothing) {
    prefs.setInt("coins", 50);
    prefs.setInt("gems", 9);
    auto* both = label("Both", true, true);
    auto* neither = label("Neither", false, false);
    start();
    frames(1);
    EXPECT_EQ(shown(both), "50");
    EXPECT_EQ(shown(neither), "unset");
    EXPECT_EQ(SaveData::allCashUpdate.size(), 1u);
    EXPECT_EQ(SaveData::allGemsUpdate.size(), 0u);
    // The label with both flags is in the coin list alone, so this write does not reach it.
    SaveData::instance->setGems(1);
    EXPECT_EQ(shown(both), "50");
}

TEST_F(CashUpdateTest, RegisteredExactlyWhileEnabled) {
    auto* coins = label("Coins", true, false);
    start();
    frames(1);
    coins->setEnabled(false);
    EXPECT_EQ(SaveData::allCashUpdate.size(), 0u);
    SaveData::instance->setCoins(70);
    // No coins were stored, so the first draw gave "0"; the write of 70 then finds an empty list.
    EXPECT_EQ(shown(coins), "0") << "a write while disabled is not shown";
    coins->setEnabled(true);
    frames(1);
    EXPECT_EQ(shown(coins), "0") << "nor on enabling again: only the next write shows";
    SaveData::instance->setCoins(80);
    EXPECT_EQ(shown(coins), "80");

    // Hiding the object and enabling again never registers twice.
    coins->gameObject().setActive(false);
    coins->gameObject().setActive(true);
    EXPECT_EQ(SaveData::allCashUpdate.size(), 1u);
}

TEST_F(CashUpdateTest, DestroyedLabelIsNeverCalledBack) {
    auto* coins = label("Coins", true, false);
    start();
    frames(1);
    coins->gameObject().destroy();
    frames(1);
    EXPECT_EQ(SaveData::allCashUpdate.size(), 0u);
    SaveData::instance->setCoins(5);  // under ASan a dangling subscriber would show here
}

TEST_F(CashUpdateTest, SwitchingKindWhileEnabledLeavesTheListItJoined) {
    auto* w = label("W", true, false);
    start();
    frames(1);
    // The flags change after the label has joined the coin list. Leaving by the current flags
    // would look in the gem list and strand the entry.
    w->cash = false;
    w->gems = true;
    w->setEnabled(false);
    EXPECT_EQ(SaveData::allCashUpdate.size(), 0u);
    EXPECT_EQ(SaveData::allGemsUpdate.size(), 0u);
}

}  // namespace
