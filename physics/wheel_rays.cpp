/*
 * Casts one suspension ray per call and reports the nearest hit to Bullet's vehicle if it is a
 * rigid body with contact response. The outcome is also appended to grounds, which grows until the
 * caller clears it.
 */
#include "physics/wheel_rays.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

namespace physics_impl {

void* WheelRays::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    struct Closest : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* self;
        Closest(const btVector3& a, const btVector3& b, const btCollisionObject* s)
            : ClosestRayResultCallback(a, b), self(s) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
        }
    } hit(from, to, &chassis_);
    // The default ray test loses large boxes (a ground slab) at close range.
    hit.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world_.rayTest(from, to, hit);
    const btRigidBody* body = hit.hasHit() ? btRigidBody::upcast(hit.m_collisionObject) : nullptr;
    if (!body || !body->hasContactResponse()) {
        // A miss still takes a slot: hit, miss, hit gives a, null, b, so index 2 stays the third
        // wheel.
        grounds.push_back(nullptr);
        return nullptr;
    }
    grounds.push_back(body);
    result.m_hitPointInWorld = hit.m_hitPointWorld;
    result.m_hitNormalInWorld = hit.m_hitNormalWorld.normalized();
    // A fraction of the ray's length: 0.25 on a 0.8 m ray is a hit 0.2 m from its start.
    result.m_distFraction = hit.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
}

}  // namespace physics_impl
