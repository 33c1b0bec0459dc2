/*
 * Plays a list of timed poses on the component's own object. Enabling rewinds to zero and shows
 * the opening pose; after that onFrame advances time_ by the clock's delta and apply writes the
 * pose for that moment. playing_ gates onFrame and is set only when there are keys, which apply
 * relies on.
 */
#include "engine/animator.h"

#include <cmath>
#include <string>

#include "platform/game_clock.h"
#include "platform/scene_object.h"
#include "platform/services.h"

namespace engine {

void AnimationKey::declare(RecordDecl<AnimationKey>& d) {
    d.named("AnimationKey")
        .field("time", &AnimationKey::time)
        .field("position", &AnimationKey::position)
        .field("rotation", &AnimationKey::rotation);
}

void Animator::onEnable() {
    time_ = 0;
    playing_ = !keys.empty();
    if (playing_) apply(0);
}

void Animator::onFrame() {
    if (!playing_) return;
    time_ += services().clock ? services().clock->deltaTime() : 0.0f;
    float end = duration();
    if (time_ >= end) {
        if (loop && end > 0) {
            // The overshoot carries into the next round: a 2 s loop that reaches 2.3 s goes on at
            // 0.3 s.
            time_ = std::fmod(time_, end);
        } else {
            // Clamping makes the last apply land on the final key. A loop of zero length ends here
            // too, since fmod by zero gives no number.
            time_ = end;
            playing_ = false;
        }
    }
    apply(time_);
}

void Animator::apply(float t) {
    // next becomes the first key later than t, so b.time is above a.time below and the division
    // can't be by zero. With keys at 0, 1, 1 and 2 s, t = 1 gives next = 3: the later of two equal
    // keys wins, making a jump.
    std::size_t next = 0;
    while (next < keys.size() && keys[next].time <= t) ++next;
    Vector3 pos, rot;
    if (next == 0 || next == keys.size()) {
        const AnimationKey& k = keys[next == 0 ? 0 : keys.size() - 1];
        pos = k.position;
        rot = k.rotation;
    } else {
        const AnimationKey& a = keys[next - 1];
        const AnimationKey& b = keys[next];
        float f = (t - a.time) / (b.time - a.time);
        pos = Vector3::lerp(a.position, b.position, f);
        rot = Vector3::lerp(a.rotation, b.rotation, f);
    }
    SceneObject& o = gameObject();
    if (animatePosition) o.setLocalPosition(pos);
    if (animateRotation) o.setLocalRotation(Quaternion::euler(rot));
}

void Animator::check(DataProblems& out) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].time < 0)
            out.push_back({"keys[" + std::to_string(i) + "].time", "a time of 0 s or later"});
        else if (i > 0 && keys[i].time < keys[i - 1].time)
            out.push_back({"keys[" + std::to_string(i) + "].time", "a time no earlier than the key before"});
    }
}

void Animator::declare(ClassDecl<Animator>& d) {
    d.field("keys", &Animator::keys)
        .field("loop", &Animator::loop)
        .field("animatePosition", &Animator::animatePosition)
        .field("animateRotation", &Animator::animateRotation)
        .validate(&Animator::check);
}

// Registered under the name of the platform kind, as screen data writes it.
[[maybe_unused]] static const bool registeredAnimator = registerComponent<Animator>("Animator");

}  // namespace engine
