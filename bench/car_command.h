// What one car's wheels were told in one step, read from the game's Bullet
// vehicle before Bullet steps and replayed on a bare one: the two physics
// benchmarks drive bare Bullet with exactly what the game handed it.
#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>

#include "physics/wheel_rays.h"

namespace bench {

struct CarCommand {
    float engine[4], brake[4], steering[4], grip[4];
    btVector3 force;
};

// The commands the vehicle's wheels and chassis hold now.
inline CarCommand readCommand(const btRaycastVehicle& v) {
    CarCommand cmd{};
    for (int i = 0; i < std::min(v.getNumWheels(), 4); ++i) {
        const btWheelInfo& w = v.getWheelInfo(i);
        cmd.engine[i] = w.m_engineForce;
        cmd.brake[i] = w.m_brake;
        cmd.steering[i] = w.m_steering;
        cmd.grip[i] = w.m_frictionSlip;
    }
    cmd.force = v.getRigidBody()->getTotalForce();
    return cmd;
}

// Gives a bare vehicle those commands and runs its wheels for one step, as the game's car does.
inline void replayCommand(btRaycastVehicle& v, physics_impl::WheelRays& rays, const CarCommand& cmd, float dt) {
    for (int i = 0; i < std::min(v.getNumWheels(), 4); ++i) {
        v.applyEngineForce(cmd.engine[i], i);
        v.setBrake(cmd.brake[i], i);
        v.setSteeringValue(cmd.steering[i], i);
        v.getWheelInfo(i).m_frictionSlip = cmd.grip[i];
    }
    v.getRigidBody()->applyCentralForce(cmd.force);
    rays.grounds.clear();
    v.updateVehicle(dt);
}

}  // namespace bench
