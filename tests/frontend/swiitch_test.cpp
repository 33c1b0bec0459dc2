#include "frontend/Swiitch.h"

#include "platform/scene_object.h"
#include "tests/support/fixture.h"

namespace {

class SwiitchTest : public RuntimeTest {
protected:
    Swiitch* show = nullptr;
    std::vector<engine::Object*> slides;

    void build(int count, float speed = 1) {
        auto* root = object("Show");
        show = add<Swiitch>(root);
        show->speed = speed;
        for (int i = 0; i < count; ++i) {
            slides.push_back(object("S" + std::to_string(i), root, i == 0));
            show->background.emplace_back(slides.back());
        }
        start();
    }
    // Which slides are shown, as a string of 0 and 1.
    std::string shown() const {
        std::string s;
        for (auto* o : slides) s += o->activeSelf() ? '1' : '0';
        return s;
    }
};

TEST_F(SwiitchTest, TimerCyclesTheFirstThreeSlidesOnly) {
    build(5);
    frames(1);
    EXPECT_EQ(show->index, 1);
    EXPECT_EQ(shown(), "10000") << "nothing changes at the start";
    std::vector<std::string> seen;
    seconds(0.5f);  // sample between timer steps: the per-frame rule acts in the frame after a step
    for (int step = 0; step < 7; ++step) {
        seconds(1);
        seen.push_back(shown());
    }
    // At 2 s index is 0 again, so the per-frame rule shows slide 0 beside slide 2.
    EXPECT_EQ(seen, (std::vector<std::string>{"01000", "10100", "10000", "01000", "10100", "10000", "01000"}));
}

TEST_F(SwiitchTest, ButtonsWrapAroundAtBothEnds) {
    build(4, 100);
    frames(1);
    show->index = 3;
    show->Next();
    EXPECT_EQ(show->index, 0);
    EXPECT_EQ(shown(), "1000");
    show->Previous();
    EXPECT_EQ(show->index, 3);
    EXPECT_EQ(shown(), "0001");
    show->Previous();
    EXPECT_EQ(show->index, 2);
    EXPECT_EQ(shown(), "0010");
}

TEST_F(SwiitchTest, FewerSlidesThanTheTimerCyclesNeverIndexPastTheEnd) {
    build(2);
    for (int i = 0; i < 5; ++i) seconds(1);  // the timer reaches index 2 with two slides
    show->index = 7;                         // any value data or a script may leave
    show->Next();
    EXPECT_GE(show->index, 0);
    EXPECT_LT(show->index, 2);
}

TEST_F(SwiitchTest, NoSlidesIsHarmless) {
    build(0);
    seconds(3);
    show->Next();
    show->Previous();
    EXPECT_EQ(show->index, 0);
}

TEST_F(SwiitchTest, NegativeIndexIsPutBackToTheFirstSlide) {
    build(3, 100);
    frames(1);
    show->index = -4;
    frames(1);
    EXPECT_EQ(show->index, 0);
    EXPECT_TRUE(slides[0]->activeSelf());
}

}  // namespace
