// The vehicle's follow camera: a third-person chase view that eases behind
// its target and widens its field of view with speed, within a range the
// game can change at any time (a boost asks for 76..76, normal driving
// 45..48). It moves its own object; the renderer reads `fieldOfView` here,
// and the camera also writes it to a "fieldOfView" float field of another
// component on its object (a render camera) when there is one.
#pragma once

#include "platform/vehicle_controller.h"

namespace physics_impl {

class FollowCamera final : public VehicleCamera {
public:
    // The car to follow; when unset, the VehicleController tagged "Player", else the first one.
    Ref<SceneObject> target;
    float distance = 6.5f;
    float height = 2.4f;
    // Height above the car's origin the camera looks at.
    float lookHeight = 1.0f;
    // How fast the camera closes on its place and its heading (per second; higher is stiffer).
    float followSharpness = 6.0f;
    float turnSharpness = 3.5f;
    float fovSharpness = 4.0f;
    // Degrees; the view currently used, eased towards the speed's place in the range.
    float fieldOfView = 45.0f;

    void setFovRange(float minFov, float maxFov) override;
    float minFov() const override { return minFov_; }
    float maxFov() const override { return maxFov_; }
    // The view the camera is easing towards at the target's current speed.
    float targetFov() const;
    // Jumps to the place behind the target at once (a screen start, a respawn).
    void Snap();

    void onStart() override;
    void onLateFrame() override;
    static void declare(ClassDecl<FollowCamera>& d);
    void check(DataProblems& out) const;

private:
    SceneObject* follow();
    void place(float followBlend, float turnBlend);

    float minFov_ = 45.0f, maxFov_ = 48.0f;
    Vector3 heading_{0, 0, 1};
    Ref<Component> renderCamera_;
};

}  // namespace physics_impl
