/*
 * Keeps the reward probe's THROTTLE_COMPONENT line in one source file.
 */
#include "tests/ads/ads_fixture.h"

THROTTLE_COMPONENT(AdsRewardProbe)
