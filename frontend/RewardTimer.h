// The seven-slot daily reward calendar: a slot can be claimed once a whole
// day has passed since the previous claim, slot 0 pays 250 coins and slot 6
// pays 7500, and claiming slot 6 starts the week again. Whether a slot is
// due is decided by the device's local clock only; the countdown text is a
// display that runs in play time.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/local_clock.h"
#include "platform/ui_widgets.h"

class SceneObject;

class RewardTimer : public Component {
public:
    static constexpr int slots = 7;
    static constexpr float dayLength = 86400.0f;
    // Coins paid by slot.
    static int payout(int slot);

    std::vector<Ref<SceneObject>> ClaimBtns;           // slot i's button calls ClaimReward(i)
    std::vector<Ref<SceneObject>> aCTIVATEDrEWARDiMG;  // highlights while claimable
    std::vector<Ref<SceneObject>> Claimed;             // their text reads "COLLECTED" once collected
    std::vector<Ref<SceneObject>> BlackBg;             // covers shown over a claimed slot
    Ref<SceneObject> ThisPanel;
    int Day = 0;              // kept for the screen data; the calendar never uses it
    bool collected = false;   // the same
    float timeRemaining = 0;  // seconds on the countdown; its start comes from the screen data
    Ref<Text> timeText;
    Ref<SceneObject> CardPanel;  // the reward card shown after a claim
    Ref<SceneObject> Notify;     // marker shown while a slot is claimable
    Ref<Text> CardText;          // the amount paid

    void onStart() override;
    void onPhysicsStep() override;
    void onAppQuit() override;

    // The claim button of slot i: pays, marks and covers the slot, restarts the one-day wait.
    void ClaimReward(int i);
    // The availability and countdown step: once at start, then every physics step.
    void Check();
    // The start-up check: a due slot opens the panel by itself.
    void ClaimedRewardDays();
    void activeCalimedOnes();
    void ClaimedCheck(int x);
    // Writes t seconds as "HH:MM:SS" into timeText (hours run up to 47).
    void DisplayTime(float t);
    void LoadAD() {}
    void back() {}

    // "HH:MM:SS" for t seconds, hours taken modulo 48.
    static std::string formatTime(float t);

    static void declare(ClassDecl<RewardTimer>& d);

private:
    LocalDateTime currentDate;
    LocalDateTime LastClaimed;
    // The start of the current one-day wait; the earliest date until a claim is known.
    LocalDateTime oldDate{1, 1, 1, 0, 0, 0};

    // The countdown is read off the clock against the moment it was set, not
    // summed from steps: float steps of 0.02 s near a day round to 0.0234.
    double countdownFrom_ = 0;
    std::int64_t countdownSetAt_ = 0;  // the local clock's ticks
    float countdownShown_ = 0;         // timeRemaining as this component last wrote it

    bool due(const LocalDateTime& now) const;
    void offer(int slot);
    void startCountdown(float seconds);
    void check(DataProblems& out) const;
};
