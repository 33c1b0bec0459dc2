// The rigid body component: an object with one moves under physics (dynamic)
// or follows its transform (kinematic). Its colliders give it its shape.
#pragma once

#include "physics/bullet_world.h"
#include "platform/physics_host.h"

class btRigidBody;

namespace physics_impl {

class Body final : public RigidBody {
public:
    ~Body() override;

    // Metres per second, world space.
    Vector3 velocity() const override;
    void setVelocity(Vector3 v) override;
    // Radians per second about each world axis.
    Vector3 angularVelocity() const override;
    void setAngularVelocity(Vector3 v) override;
    // Drag as a game engine means it: each step the velocity is divided by
    // (1 + drag * step). 0 keeps it; 10 stops a body within about half a second.
    float drag() const override { return drag_; }
    void setDrag(float d) override { drag_ = d < 0 ? 0 : d; }
    float angularDrag() const override { return angularDrag_; }
    void setAngularDrag(float d) override { angularDrag_ = d < 0 ? 0 : d; }
    // Kilograms; only dynamic bodies use it.
    float mass() const override { return mass_; }
    void setMass(float kg);
    bool isKinematic() const override { return kinematic_; }
    void setKinematic(bool k);
    bool useGravity() const { return useGravity_; }
    // Centre of mass in the object's local frame.
    Vector3 centerOfMass() const { return centerOfMass_; }

    // The Bullet body, built on demand; null without a Bullet world.
    btRigidBody* bullet() const;

    void onEnable() override;
    void onDisable() override;
    WorldMember& membership() { return member_; }
    static void declare(ClassDecl<Body>& d);

private:
    friend class BulletWorld;
    void changed();
    // The Bullet body when it moves under physics (not kinematic).
    btRigidBody* moving() const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    Vector3 centerOfMass_;
    WorldMember member_;
    // Velocity asked for before the body exists, applied when it is built.
    Vector3 pendingVelocity_, pendingAngular_;
};

}  // namespace physics_impl
