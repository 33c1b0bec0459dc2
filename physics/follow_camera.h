// The vehicle's follow camera: a third-person chase view that eases behind
// its target and widens its field of view with speed, within a range the
// game can change at any time (a boost asks for 76..76, normal driving
// 45..48). It moves its own object; the renderer reads `fieldOfView` here,
// and the camera also writes it to a "fieldOfView" float field of another
// component on its object (a render camera) when there is one.
//
// It never hides the car: the boom from the car to the camera's place is
// swept against the static world (walls, buildings, poles), and the camera
// stops in front of what it meets, rising to look down over the car the
// nearer it is pressed, and easing back out once the way is clear.
// What still stands between it and the car (another car, a wall the camera
// is pressed against) is faded through the "opacity" of its renderers, and
// restored when it is clear.
#pragma once

#include <vector>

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
    // The boom: how far from a wall the camera keeps (m), how near the car it
    // may come, and how fast it eases back out once clear (per second).
    float wallMargin = 0.35f;
    float minDistance = 1.2f;
    float returnSharpness = 2.5f;
    // Metres the camera rises for each metre a wall takes off its boom.
    float riseWhenPressed = 0.8f;
    // What stands between the camera and the car is drawn at this opacity.
    float occluderOpacity = 0.3f;
    float fadeSharpness = 10.0f;

    void setFovRange(float minFov, float maxFov) override;
    float minFov() const override { return minFov_; }
    float maxFov() const override { return maxFov_; }
    // The view the camera is easing towards at the target's current speed.
    float targetFov() const;
    // Jumps to the place behind the target at once (a screen start, a respawn).
    void Snap();
    // How far the camera is from the car's look point now, along its boom (m).
    float boomLength() const { return boom_; }
    // Components faded now because they stand between the camera and the car.
    std::size_t fadedCount() const { return faded_.size(); }

    void onStart() override;
    void onLateFrame() override;
    void onDisable() override;
    static void declare(ClassDecl<FollowCamera>& d);
    void check(DataProblems& out) const;

private:
    SceneObject* follow();
    void place(float followBlend, float turnBlend, float returnBlend);
    // The free length of the boom from `from` towards `to` against the static world.
    float clearLength(Vector3 from, Vector3 to) const;
    void fadeOccluders(Vector3 eye, Vector3 pivot, float fadeBlend);
    void restoreFaded();

    float minFov_ = 45.0f, maxFov_ = 48.0f;
    Vector3 heading_{0, 0, 1};
    // The place the camera would take with nothing in the way, smoothed; the boom length actually used.
    Vector3 free_;
    bool placed_ = false;
    float boom_ = 0;
    Vector3 lastTarget_;
    Ref<Component> renderCamera_;
    struct Faded {
        Ref<Component> renderer;
        float opacity = 1;
        bool occluding = false;
    };
    std::vector<Faded> faded_;
};

}  // namespace physics_impl
