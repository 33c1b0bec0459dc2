/*
 * Passes this component's own enabling and disabling on to the objects in its list, as
 * setActive(true) or setActive(false), skipping references that resolve to null.
 */
#include "engine/shown_while_active.h"

#include "platform/scene_object.h"

namespace engine {

void ShownWhileActive::onEnable() { showAll(true); }
void ShownWhileActive::onDisable() { showAll(false); }

void ShownWhileActive::showAll(bool shown) {
    for (auto& o : objects)
        if (SceneObject* target = o.get()) target->setActive(shown);
}

void ShownWhileActive::declare(ClassDecl<ShownWhileActive>& d) { d.field("objects", &ShownWhileActive::objects); }

}  // namespace engine

using engine::ShownWhileActive;
THROTTLE_COMPONENT(ShownWhileActive)
