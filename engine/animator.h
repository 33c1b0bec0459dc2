// Keyframed animation of an object's local pose, started by enabling the
// component (the finish doors swinging open, the helicopter lifting off).
#pragma once

#include <vector>

#include "platform/animator_host.h"

namespace engine {

// The local pose at a moment of the animation.
struct AnimationKey {
    float time = 0;    // seconds from the start; keys are in increasing time
    Vector3 position;  // local position
    Vector3 rotation;  // local Euler angles, degrees; interpolated per angle, so 0 -> 180 turns through 90

    static void declare(RecordDecl<AnimationKey>& d);
};

class Animator final : public ::Animator {
public:
    std::vector<AnimationKey> keys;
    bool loop = false;
    bool animatePosition = true;  // false leaves the position to others (a door only turns)
    bool animateRotation = true;

    // True from enabling until the last key is reached; always, once enabled, when looping.
    bool isPlaying() const override { return playing_ && isActiveAndEnabled(); }
    // Time of the last key, in seconds.
    float duration() const { return keys.empty() ? 0.0f : keys.back().time; }
    // Seconds into the current run.
    float elapsed() const { return time_; }

    // Enabling starts from the first key, in its pose.
    void onEnable() override;
    void onDisable() override { playing_ = false; }
    void onFrame() override;

    static void declare(ClassDecl<Animator>& d);

private:
    void check(DataProblems& out) const;
    void apply(float t);

    float time_ = 0;
    bool playing_ = false;
};

}  // namespace engine
