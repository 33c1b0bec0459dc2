/*
 * Passes velocities straight to the Bullet body while it exists and is dynamic; otherwise reads
 * come from the pending fields, which the setters fill in both cases. The Bullet body is looked up
 * afresh on each call, so no pointer to it is kept here. Enabling and disabling join and leave the
 * world through the membership object, which is also told when mass, kinematic state, gravity or
 * centre of mass changes.
 */
#include "physics/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include "physics/bullet_math.h"
#include "physics/bullet_world.h"

namespace physics_impl {

Body::~Body() { member_.leave(*this); }
void Body::onEnable() { member_.join(*this); }
void Body::onDisable() { member_.leave(*this); }
void Body::changed() { member_.changed(*this); }

btRigidBody* Body::bullet() const {
    BulletWorld* w = member_.world();
    return w && hasObject() ? w->rigidBodyOf(gameObject()) : nullptr;
}

Vector3 Body::velocity() const {
    btRigidBody* b = moving();
    return b ? fromBt(b->getLinearVelocity()) : pendingVelocity_;
}

btRigidBody* Body::moving() const {
    btRigidBody* b = bullet();
    return b && !kinematic_ ? b : nullptr;
}

void Body::setVelocity(Vector3 v) {
    pendingVelocity_ = v;
    if (btRigidBody* b = moving()) {
        b->setLinearVelocity(toBt(v));
        // Bullet does not move a sleeping body even when its velocity is set, so it is woken here.
        b->activate(true);
    }
}

Vector3 Body::angularVelocity() const {
    btRigidBody* b = moving();
    return b ? fromBt(b->getAngularVelocity()) : pendingAngular_;
}

void Body::setAngularVelocity(Vector3 v) {
    pendingAngular_ = v;
    if (btRigidBody* b = moving()) {
        b->setAngularVelocity(toBt(v));
        b->activate(true);
    }
}

void Body::setMass(float kg) {
    // Bullet takes zero mass as static, so 0 or -5 becomes 0.001 instead.
    mass_ = kg > 0 ? kg : 0.001f;
    changed();
}

void Body::setKinematic(bool k) {
    if (k == kinematic_) return;
    kinematic_ = k;
    changed();
}

void Body::declare(ClassDecl<Body>& d) {
    d.field("mass", &Body::mass_, &Body::changed)
        .field("drag", &Body::drag_)
        .field("angularDrag", &Body::angularDrag_)
        .field("isKinematic", &Body::kinematic_, &Body::changed)
        .field("useGravity", &Body::useGravity_, &Body::changed)
        .field("centerOfMass", &Body::centerOfMass_, &Body::changed);
}

[[maybe_unused]] static const bool registeredBody = registerComponent<Body>("RigidBody");

}  // namespace physics_impl
