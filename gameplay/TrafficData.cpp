/*
 * Holds just the component macro for a marker whose handlers are empty.
 */
#include "gameplay/TrafficData.h"

THROTTLE_COMPONENT(TrafficData)
