/*
 * Forwards event calls to setActive and destroy, on the component's own object or on one passed as
 * the argument, and lists these methods by name in declare. A null argument is ignored.
 */
#include "engine/object_actions.h"

#include "platform/scene_object.h"

namespace engine {

void ObjectActions::Show() { gameObject().setActive(true); }
void ObjectActions::Hide() { gameObject().setActive(false); }
void ObjectActions::SetActive(bool active) { gameObject().setActive(active); }
// Flips the object's own flag, so under an inactive parent activeSelf() changes while the object
// stays inactive in the hierarchy.
void ObjectActions::Toggle() { gameObject().setActive(!gameObject().activeSelf()); }
void ObjectActions::Destroy() { gameObject().destroy(); }
void ObjectActions::ShowObject(SceneObject* target) {
    if (target) target->setActive(true);
}
void ObjectActions::HideObject(SceneObject* target) {
    if (target) target->setActive(false);
}

void ObjectActions::declare(ClassDecl<ObjectActions>& d) {
    d.method("Show", &ObjectActions::Show)
        .method("Hide", &ObjectActions::Hide)
        .method("SetActive", &ObjectActions::SetActive)
        .method("Toggle", &ObjectActions::Toggle)
        .method("Destroy", &ObjectActions::Destroy)
        .method("ShowObject", &ObjectActions::ShowObject)
        .method("HideObject", &ObjectActions::HideObject);
}

}  // namespace engine

using engine::ObjectActions;
THROTTLE_COMPONENT(ObjectActions)
