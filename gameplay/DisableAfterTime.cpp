#include "gameplay/DisableAfterTime.h"

#include "platform/scene_object.h"

// The wait belongs to the object: hiding it earlier ends the task, and the
// next showing starts a fresh wait.
void DisableAfterTime::onEnable() { startTask(hideLater()); }

Task DisableAfterTime::hideLater() {
    co_await WaitForSeconds{time};
    gameObject().setActive(false);
}

THROTTLE_COMPONENT(DisableAfterTime)
