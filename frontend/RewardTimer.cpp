/*
 * Decides when the next slot of the reward week may be claimed, and pays it out. Progress lives in
 * the prefs store: a collected flag per slot, the slot last claimed or now on offer, a latch that
 * stops that slot from moving on twice, and the time of the last claim. The start-up code rebuilds
 * the wait from these values, then Check runs on every physics step to move the countdown and
 * offer a slot once it is due. A claim pays the coins and restarts the wait.
 */
#include "frontend/RewardTimer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "frontend/ScreenHelpers.h"
#include "platform/prefs_store.h"

namespace {
constexpr std::array<int, RewardTimer::slots> kPayout{250, 500, 1000, 1500, 2500, 5000, 7500};

LocalDateTime now() { return services().localClock->now(); }

// Seconds from `from` to `to`; negative when the clock was turned back.
std::int64_t secondsBetween(const LocalDateTime& from, const LocalDateTime& to) {
    return localtime_calc::toSeconds(to) - localtime_calc::toSeconds(from);
}

void setLabel(const Ref<SceneObject>& o, const char* text) {
    SceneObject* obj = o.get();
    if (Text* t = obj ? obj->getComponentInChildren<Text>(true) : nullptr) t->text = text;
}
}  // namespace

int RewardTimer::payout(int slot) { return slot >= 0 && slot < slots ? kPayout[static_cast<std::size_t>(slot)] : 0; }

// Before a claim is known oldDate lies in year 1, so a present-day clock makes the first slot due
// at once. After a claim, 86399 seconds are too few and 86400 are enough.
bool RewardTimer::due(const LocalDateTime& at) const {
    // A whole day or more; a span in the past is never due.
    return secondsBetween(oldDate, at) >= static_cast<std::int64_t>(dayLength);
}

void RewardTimer::onStart() {
    PrefsStore& prefs = *services().prefs;
    timeRemaining -= prefs.getFloat(Keys::Timepassed, 0.0f);
    startCountdown(timeRemaining);
    std::string stored = prefs.getString(Keys::LastClaimed);
    if (!stored.empty()) {
        LocalDateTime parsed;
        if (localtime_calc::fromIso(stored, parsed))
            oldDate = parsed;
        else
            // Never lock the player out over a value we cannot read: treat it as never claimed.
            logError("RewardTimer: cannot read LastClaimed \"" + stored + "\"; treating it as never claimed");
    }
    // Check must come after oldDate is restored, since due measures from it, and before
    // ClaimedRewardDays, which offers whatever slot Check has left in lastClaimedDay. With slot 0
    // claimed a day ago, Check moves the value from 0 to 1 and the panel opens on slot 1.
    Check();
    ClaimedRewardDays();
    activeCalimedOnes();
}

void RewardTimer::onPhysicsStep() { Check(); }

void RewardTimer::offer(int slot) {
    setShownAt(ClaimBtns, slot, true, "RewardTimer.ClaimBtns");
    setShownAt(aCTIVATEDrEWARDiMG, slot, true, "RewardTimer.aCTIVATEDrEWARDiMG");
}

void RewardTimer::startCountdown(float seconds) {
    countdownFrom_ = seconds;
    countdownSetAt_ = services().localClock->ticks();
    countdownShown_ = seconds;
}

void RewardTimer::Check() {
    PrefsStore& prefs = *services().prefs;
    currentDate = now();
    bool isDue = due(currentDate);
    if (timeRemaining > 0) {
        // A value written from outside (screen data, a tool) counts down from there.
        if (timeRemaining != countdownShown_) startCountdown(timeRemaining);
        constexpr double ticksPerSecond = 1e7;
        // An hour after a full day was set, 36,000,000,000 ticks give 3600 seconds, leaving 82800
        // and the text 23:00:00.
        double elapsed = static_cast<double>(services().localClock->ticks() - countdownSetAt_) / ticksPerSecond;
        // A clock turned back does not wind the countdown up past where it was set.
        timeRemaining = static_cast<float>(std::max(0.0, countdownFrom_ - std::max(0.0, elapsed)));
        // Kept as the same rounded float, so the next step finds the two equal and does not take
        // its own result for an outside write.
        countdownShown_ = timeRemaining;
        prefs.setFloat(Keys::Timepassed, static_cast<float>(secondsBetween(oldDate, currentDate)));
        DisplayTime(timeRemaining);
    }
    if (!isDue) {
        // Mid-week and in a new week alike, nothing is claimable while waiting.
        setShown(Notify, false);
        return;
    }
    if (prefs.getInt(Keys::Day(0), 0) == Flags::collectedDay) {
        timeRemaining = 0;
        // This latch is set once the slot has moved on and cleared by a claim. Without it
        // lastClaimedDay would grow on each physics step until the player claims; as it is stored,
        // a restart does not skip a slot either.
        if (prefs.getInt(Keys::clicked, 0) == 1) return;
        int slot = prefs.getInt(Keys::lastClaimedDay, 0) + 1;
        prefs.setInt(Keys::lastClaimedDay, slot);
        if (slot <= slots - 1) {
            offer(slot);
            setShown(Notify, true);
        }
        prefs.setInt(Keys::clicked, 1);
    } else {
        // Slot 0 is not collected, so a new week is starting and lastClaimedDay already names the
        // slot to offer. Nothing advances here, so repeating it on every step changes nothing.
        offer(prefs.getInt(Keys::lastClaimedDay, 0));
        setShown(Notify, true);
    }
}

void RewardTimer::ClaimedRewardDays() {
    currentDate = now();
    int slot = services().prefs->getInt(Keys::lastClaimedDay, 0);
    if (slot > slots - 1) return;
    if (!due(currentDate)) return;
    offer(slot);
    setShown(ThisPanel, true);
    // A due slot needs no countdown, so the text is switched off until ClaimReward enables it
    // again.
    if (Text* t = timeText.get()) t->setEnabled(false);
}

void RewardTimer::activeCalimedOnes() {
    for (int i = 0; i < slots; ++i)
        if (services().prefs->getInt(Keys::Day(i), 0) == Flags::collectedDay && i < static_cast<int>(Claimed.size()))
            setLabel(Claimed[static_cast<std::size_t>(i)], "COLLECTED");
}

void RewardTimer::ClaimReward(int i) {
    if (i < 0 || i >= slots) {
        logError("RewardTimer.ClaimReward: slot " + std::to_string(i) + " is outside the week of 7");
        return;
    }
    PrefsStore& prefs = *services().prefs;
    prefs.setInt(Keys::Day(i), Flags::collectedDay);
    setShownAt(aCTIVATEDrEWARDiMG, i, false, "RewardTimer.aCTIVATEDrEWARDiMG");
    if (Ref<SceneObject>* c = entryAt(Claimed, i, "RewardTimer.Claimed")) setLabel(*c, "COLLECTED");
    setShownAt(BlackBg, i, true, "RewardTimer.BlackBg");
    setShown(CardPanel, true);
    prefs.setInt(Keys::clicked, 0);
    LastClaimed = now();
    prefs.setString(Keys::LastClaimed, localtime_calc::toIso(LastClaimed));
    if (Text* t = timeText.get()) t->setEnabled(true);
    timeRemaining = dayLength;
    startCountdown(dayLength);
    // Check has already moved lastClaimedDay to the slot on offer, so it reads 6 when the last
    // slot is claimed. The else branch then sets it to 0 and clears the flags, including the one
    // just set for slot 6, and the next due Check offers slot 0.
    if (prefs.getInt(Keys::lastClaimedDay, 0) < slots - 1) {
        prefs.setInt(Keys::lastClaimedDay, i);
    } else {
        prefs.setInt(Keys::lastClaimedDay, 0);
        for (int k = 0; k < slots; ++k) prefs.setInt(Keys::Day(k), 0);
    }
    ClaimedCheck(i);
    int coins = payout(i);
    SaveData::instance->addCoins(coins);
    if (Text* t = CardText.get()) t->text = std::to_string(coins);
}

// Moving oldDate to the present is what ends the due state. Otherwise the next Check, with the
// latch just cleared, would offer the following slot straight away.
void RewardTimer::ClaimedCheck(int x) {
    oldDate = now();
    setShownAt(ClaimBtns, x, false, "RewardTimer.ClaimBtns");
}

// Each field wraps on its own: 90061 seconds read 25:01:01, and 172800, exactly 48 hours, read
// 00:00:00.
std::string RewardTimer::formatTime(float t) {
    // A countdown that has run out reads 00:00:00, never a negative field.
    if (!(t > 0)) t = 0;
    auto field = [](float v) { return static_cast<int>(std::floor(v)); };
    int hours = field(std::fmod(t / 3600.0f, 48.0f));
    int minutes = field(std::fmod(t / 60.0f, 60.0f));
    int seconds = field(std::fmod(t, 60.0f));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hours, minutes, seconds);
    return buf;
}

void RewardTimer::DisplayTime(float t) {
    if (Text* text = timeText.get()) text->text = formatTime(t);
}

void RewardTimer::onAppQuit() {
    services().prefs->setString(Keys::LeaveTimeData, std::to_string(services().localClock->ticks()));
}

void RewardTimer::check(DataProblems& out) const {
    expectCount(out, "ClaimBtns", ClaimBtns.size(), slots);
    expectCount(out, "aCTIVATEDrEWARDiMG", aCTIVATEDrEWARDiMG.size(), slots);
    expectCount(out, "Claimed", Claimed.size(), slots);
    expectCount(out, "BlackBg", BlackBg.size(), slots);
}

void RewardTimer::declare(ClassDecl<RewardTimer>& d) {
    d.field("ClaimBtns", &RewardTimer::ClaimBtns)
        .field("aCTIVATEDrEWARDiMG", &RewardTimer::aCTIVATEDrEWARDiMG)
        .field("Claimed", &RewardTimer::Claimed)
        .field("BlackBg", &RewardTimer::BlackBg)
        .field("ThisPanel", &RewardTimer::ThisPanel)
        .field("Day", &RewardTimer::Day)
        .field("collected", &RewardTimer::collected)
        .field("timeRemaining", &RewardTimer::timeRemaining)
        .field("timeText", &RewardTimer::timeText)
        .field("CardPanel", &RewardTimer::CardPanel)
        .field("Notify", &RewardTimer::Notify)
        .field("CardText", &RewardTimer::CardText)
        .method("ClaimReward", &RewardTimer::ClaimReward)
        .method("Check", &RewardTimer::Check)
        .method("ClaimedRewardDays", &RewardTimer::ClaimedRewardDays)
        .method("activeCalimedOnes", &RewardTimer::activeCalimedOnes)
        .method("ClaimedCheck", &RewardTimer::ClaimedCheck)
        .method("DisplayTime", &RewardTimer::DisplayTime)
        .method("LoadAD", &RewardTimer::LoadAD)
        .method("back", &RewardTimer::back)
        .validate(&RewardTimer::check);
}

THROTTLE_COMPONENT(RewardTimer)
