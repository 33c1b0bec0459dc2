// A computer driver for enemies and traffic: it steers the VehicleController
// on its object through a list of waypoints with the same inputs a player
// has (throttle, steering, brake), slows for corners, loops or stops at the
// end, and puts the car back on its path when it is stuck or on its roof.
// It joins the route on the leg nearest to where the car stands.
//
// A chased driver can evade: when the player's car (tagged "Player") is on
// its tail it spurts ahead for a few seconds, rests, and may spurt again,
// and it weaves across its lane while pursued. Everything follows from the
// positions and the fixed step, so two runs of a level drive alike.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

class RigidBody;
class VehicleController;

namespace physics_impl {

class RaycastCar;

class AIDriver final : public Component {
public:
    // The waypoints in order; when empty, the children of `path` in order.
    std::vector<Ref<SceneObject>> waypoints;
    Ref<SceneObject> path;
    // Cruising speed on straights, metres per second.
    float targetSpeed = 25.0f;
    bool loop = true;
    // A waypoint counts as passed within this distance (metres, on the ground plane).
    float reachRadius = 6.0f;
    // Share of the speed taken off for a right-angle corner ahead.
    float cornerSlowdown = 0.55f;
    // Seconds without progress (or upside down) before the car is put back on its path.
    float stuckSeconds = 3.0f;
    float flippedSeconds = 2.0f;
    // Drag at which the driver gives up and brakes (a defeated enemy gets 10).
    float giveUpDrag = 5.0f;

    // Evasion. The player counts as on its tail within this distance and no
    // more than a car length ahead of it (metres; 0: the driver never evades).
    float evadeRange = 0.0f;
    // A spurt: this share of targetSpeed added for evadeSeconds, then at
    // least evadeRest seconds before the next one. The car's own maxSpeed still caps it.
    float evadeBoost = 0.15f;
    float evadeSeconds = 3.0f;
    float evadeRest = 4.0f;
    // While pursued (on its tail as evadeRange says), the line swings this far either
    // side of the route (metres; 0: no weaving), a full left-right swing every weavePeriod seconds.
    float weaveAmplitude = 0.0f;
    float weavePeriod = 4.0f;

    // The waypoint it is heading for, laps completed, and whether a one-way path is done.
    int currentWaypoint() const { return index_; }
    int laps() const { return laps_; }
    bool finished() const { return finished_; }
    int recoveries() const { return recoveries_; }
    // Whether a spurt is on, and how many spurts it has made.
    bool evading() const { return spurtLeft_ > 0; }
    int spurts() const { return spurts_; }

    void onPhysicsStep() override;
    void onDisable() override;
    // Puts the car back on its path, on the leg it was driving, facing the next waypoint.
    void Recover();

    static void declare(ClassDecl<AIDriver>& d);
    void check(DataProblems& out) const;

private:
    void collectPoints();
    void halt(VehicleController& car);
    Vector3 point(int i) const;
    int firstWaypoint() const;
    // The player's car when it is on this car's tail, else null.
    SceneObject* pursuer();
    // Advances the spurt and weave state by one step; the speed to aim for.
    float evade(float goal, float dt);
    // Where to steer: the waypoint, or for a weaving driver a point ahead on its leg, swung aside while pursued.
    Vector3 aimPoint(Vector3 target) const;

    std::vector<Ref<SceneObject>> points_;
    Ref<VehicleController> car_;
    Ref<RigidBody> body_;
    int index_ = 0, laps_ = 0, recoveries_ = 0;
    bool finished_ = false, started_ = false;
    float stuckFor_ = 0, flippedFor_ = 0;
    Ref<SceneObject> player_;
    float playerSearchIn_ = 0;
    float spurtLeft_ = 0, restLeft_ = 0;
    int spurts_ = 0;
    float weaveGain_ = 0, weaveClock_ = 0;
};

}  // namespace physics_impl
