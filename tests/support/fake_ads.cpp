/*
 * Hands out queued rewards oldest first, unqueueing each before running it.
 */
#include "tests/support/fake_ads.h"

bool FakeAds::grant() {
    if (pendingRewards.empty()) return false;
    RewardUserDelegate reward = std::move(pendingRewards.front());
    pendingRewards.erase(pendingRewards.begin());
    reward();
    return true;
}

THROTTLE_COMPONENT(FakeAds)
