// The suspension rays of a raycast vehicle: they never see the car's own
// chassis, stay exact on large ground shapes, and remember what each wheel
// stood on (for the surface's grip).
#pragma once

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

#include <vector>

class btCollisionObject;
class btDynamicsWorld;

namespace physics_impl {

class WheelRays final : public btVehicleRaycaster {
public:
    WheelRays(btDynamicsWorld& world, const btCollisionObject& chassis) : world_(world), chassis_(chassis) {}
    // Bullet's callback: the body hit, or null.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

    // What each ray since the last clear stood on (null: nothing), in wheel order.
    std::vector<const btCollisionObject*> grounds;

private:
    btDynamicsWorld& world_;
    const btCollisionObject& chassis_;
};

}  // namespace physics_impl
