/*
 * Registers the component; its one field is declared in the header.
 */
#include "gameplay/DamageBar.h"

THROTTLE_COMPONENT(DamageBar)
