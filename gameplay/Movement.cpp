/*
 * Scales the step by frame time, so speed does not depend on frame rate.
 */
#include "gameplay/Movement.h"

#include "platform/game_clock.h"
#include "platform/scene_object.h"
#include "platform/services.h"

void Movement::onFrame() {
    gameObject().setPosition(gameObject().position() + movementVector * services().clock->deltaTime());
}

THROTTLE_COMPONENT(Movement)
