/*
 * Steps a keyed door animation through frames of fixed length and checks the pose and play state
 * at moments worked out by hand. The fixture leaves the animator disabled, so each playback test
 * picks the instant its clock starts. The last test needs no world and runs the class's data
 * validation on a bare animator.
 */
#include "engine/animator.h"

#include <cmath>

#include "tests/support/fixture.h"

namespace {

class AnimatorTest : public RuntimeTest {
protected:
    engine::Object* door = nullptr;
    engine::Animator* anim = nullptr;

    // Rises 10 over the first second, then turns 90 degrees over the next.
    void build(bool loop = false) {
        auto* frame = object("Frame");
        // Away from the origin, so a pose written in world space would show up as x near 0 instead
        // of 100.
        frame->setPosition({100, 0, 0});
        door = object("Door", frame);
        anim = add<engine::Animator>(door);
        anim->keys = {{0, {0, 0, 0}, {0, 0, 0}}, {1, {0, 10, 0}, {0, 0, 0}}, {2, {0, 10, 0}, {0, 90, 0}}};
        anim->loop = loop;
        // Disabled before start() and the first frame, so neither uses up any of the animation's
        // time.
        anim->setEnabled(false);
        start();
        frames(1);
    }
    float yaw() const { return door->localRotation().eulerAngles().y; }
};

TEST_F(AnimatorTest, PlaysFromEnablingToTheLastKey) {
    build();
    EXPECT_FALSE(anim->isPlaying()) << "waits until it is enabled";
    // 2.5 s, longer than the whole animation: had time counted while disabled, the door would have
    // moved.
    frames(10, 0.25f);
    EXPECT_EQ(door->localPosition(), Vector3{});
    anim->setEnabled(true);
    EXPECT_TRUE(anim->isPlaying());
    frames(2, 0.25f);  // 0.5 s
    EXPECT_NEAR(door->localPosition().y, 5.0f, 1e-4f);
    EXPECT_NEAR(door->position().x, 100.0f, 1e-4f) << "the pose is local to the parent";
    frames(4, 0.25f);  // 1.5 s
    EXPECT_NEAR(door->localPosition().y, 10.0f, 1e-4f);
    EXPECT_NEAR(yaw(), 45.0f, 1e-2f);
    EXPECT_TRUE(anim->isPlaying());
    frames(2, 0.25f);  // 2 s: the end
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(yaw(), 90.0f, 1e-2f);
    frames(8, 0.25f);
    EXPECT_NEAR(yaw(), 90.0f, 1e-2f) << "holds the last pose";
}

TEST_F(AnimatorTest, ReEnablingStartsAgainFromTheFirstKey) {
    build();
    anim->setEnabled(true);
    frames(12, 0.25f);
    ASSERT_FALSE(anim->isPlaying());
    anim->setEnabled(false);
    anim->setEnabled(true);
    EXPECT_TRUE(anim->isPlaying());
    // No frame has run since enabling, so enabling itself must put the first pose back.
    EXPECT_EQ(door->localPosition(), Vector3{});
    frames(2, 0.25f);
    EXPECT_NEAR(door->localPosition().y, 5.0f, 1e-4f);
}

TEST_F(AnimatorTest, LoopWrapsAndKeepsPlaying) {
    build(true);
    anim->setEnabled(true);
    frames(10, 0.25f);  // 2.5 s: half a second into the second run
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_NEAR(anim->elapsed(), 0.5f, 1e-4f);
    EXPECT_NEAR(door->localPosition().y, 5.0f, 1e-4f);
}

TEST_F(AnimatorTest, PausedTimeFreezesIt) {
    build();
    anim->setEnabled(true);
    frames(2, 0.25f);
    rt->clock().setTimeScale(0);
    // 5 s unscaled, enough to pass the last key if the pause were ignored.
    frames(20, 0.25f);
    EXPECT_NEAR(anim->elapsed(), 0.5f, 1e-4f);
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(AnimatorTest, KeysOutOfOrderAreADataProblem) {
    engine::Animator a;
    // Times 0, 2, 1, -1: keys 2 and 3 each come before their predecessor, and the negative one is
    // still reported just once.
    a.keys = {{0, {}, {}}, {2, {}, {}}, {1, {}, {}}, {-1, {}, {}}};
    DataProblems problems;
    classInfo<engine::Animator>().validate(a, problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].field, "keys[2].time");
    EXPECT_EQ(problems[1].field, "keys[3].time");
}

}  // namespace
