/*
 * Wallet, level, vehicle and mode values are held only in the save store: each getter reads it
 * with a default for an absent key, and each setter writes it at once. The two balance setters
 * then run their subscriber list on the calling thread. The current-level indices live in memory
 * and return to 1, with the lists emptied, on a process reset.
 */
#include "core/SaveData.h"

#include <algorithm>
#include <limits>

#include "core/Keys.h"
#include "platform/prefs_store.h"
#include "platform/process_state.h"
#include "platform/services.h"

namespace {
SaveData& theProgress() {
    static SaveData progress;
    return progress;
}
// Looked up on each call and dereferenced unchecked, so the prefs service must be set before any
// getter or setter runs.
PrefsStore& store() { return *services().prefs; }
}  // namespace

SaveData* const SaveData::instance = &theProgress();
CallbackList SaveData::allCashUpdate;
CallbackList SaveData::allGemsUpdate;

void CallbackList::add(Callback cb) {
    auto current = list_.load();
    for (;;) {
        auto next = std::make_shared<std::vector<Callback>>(*current);
        next->push_back(cb);
        std::shared_ptr<const std::vector<Callback>> replacement = std::move(next);
        // A failed exchange reloads current, so the next pass copies the newer list before adding
        // to it.
        if (list_.compare_exchange_weak(current, replacement)) return;
    }
}

void CallbackList::remove(const Callback& cb) {
    auto current = list_.load();
    for (;;) {
        auto next = std::make_shared<std::vector<Callback>>(*current);
        // The most recent registration of that pair goes, as with delegate removal.
        bool found = false;
        for (auto it = next->rbegin(); it != next->rend(); ++it)
            if (it->sameAs(cb)) {
                // A reverse iterator's base is one past its element, hence the next: in [A, B, A],
                // removing A erases index 2 and leaves [A, B].
                next->erase(std::next(it).base());
                found = true;
                break;
            }
        if (!found) return;
        std::shared_ptr<const std::vector<Callback>> replacement = std::move(next);
        if (list_.compare_exchange_weak(current, replacement)) return;
    }
}

void CallbackList::invoke() const {
    // Holding the snapshot keeps the vector alive while callbacks add or remove; one removed
    // midway is still called, so its target must still exist.
    auto snapshot = list_.load();
    for (const Callback& cb : *snapshot) cb.fn();
}

int SaveData::Coins() const { return store().getInt(Keys::coins, 0); }
void SaveData::setCoins(int value) {
    // Written before notifying, so a subscriber that reads Coins() gets the new balance.
    store().setInt(Keys::coins, value);
    allCashUpdate.invoke();
}
int SaveData::Gems() const { return store().getInt(Keys::gems, 0); }
void SaveData::setGems(int value) {
    store().setInt(Keys::gems, value);
    allGemsUpdate.invoke();
}
int SaveData::saturatedSum(int balance, int amount) {
    // Widened before adding: 2147483647 + 1 gives 2147483648, which clamps back to 2147483647.
    long long sum = static_cast<long long>(balance) + amount;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
int SaveData::finalPlayer() const { return store().getInt(Keys::selectedPlayer, 0); }
void SaveData::setFinalPlayer(int value) { store().setInt(Keys::selectedPlayer, value); }
int SaveData::Level() const { return store().getInt(Keys::Level, 1); }
void SaveData::setLevel(int value) { store().setInt(Keys::Level, value); }
int SaveData::LevelChase() const { return store().getInt(Keys::LevelChase, 1); }
void SaveData::setLevelChase(int value) { store().setInt(Keys::LevelChase, value); }
int SaveData::ModeID() const { return store().getInt(Keys::playMode, 1); }
void SaveData::setModeID(int value) { store().setInt(Keys::playMode, value); }

void SaveData::resetProcessState() {
    instance->CurrentLevel = 1;
    instance->CurrentLevelParkour = 1;
    allCashUpdate.clear();
    allGemsUpdate.clear();
}

THROTTLE_ON_RESET(SaveData) { SaveData::resetProcessState(); }
