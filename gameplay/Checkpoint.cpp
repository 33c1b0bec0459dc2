/*
 * Moves the respawner's pose forward as the player enters checkpoints. Each one counts once, and
 * those sharing a respawner are compared by order.
 */
#include "gameplay/Checkpoint.h"

#include "gameplay/Respawner.h"
#include "platform/scene_object.h"
#include "platform/services.h"

void Checkpoint::onTriggerEnter(SceneObject& other) {
    Respawner* r = respawner.get();
    if (other.tag() != "Player" || !r || reached_) return;
    reached_ = true;
    // With order 3 reached, entering order 1 marks it reached but returns here, before the pose
    // changes. An equal order does not block.
    for (Checkpoint* c : services().scene->findObjectsOfType<Checkpoint>())
        if (c != this && c->reached_ && c->respawner.get() == r && c->order > order) return;
    SceneObject* pose = point.get();
    r->Sp = Ref<SceneObject>(pose ? pose : &gameObject());
}

void Checkpoint::check(DataProblems& out) const {
    if (!respawner) out.push_back({"respawner", "the level's respawner"});
}

void Checkpoint::declare(ClassDecl<Checkpoint>& d) {
    d.field("respawner", &Checkpoint::respawner)
        .field("point", &Checkpoint::point)
        .field("order", &Checkpoint::order)
        .validate(&Checkpoint::check);
}

THROTTLE_COMPONENT(Checkpoint)
