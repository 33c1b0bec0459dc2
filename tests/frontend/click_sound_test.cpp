// Every pressed button clicks once: ClickSound sounds for the handlers that
// are silent, the music cue picks the screen's music, and the stored
// sound-effects volume is applied when the sound manager starts.
#include "core/Keys.h"
#include "frontend/ClickSound.h"
#include "frontend/MusicCue.h"
#include "tests/frontend/frontend_fixture.h"

namespace {

// A handler that clicks by itself, and one that does not.
class Handlers : public Component {
public:
    int calls = 0;
    void Loud() {
        ++calls;
        playClickSound();
    }
    void Quiet() { ++calls; }
    static void declare(ClassDecl<Handlers>& d) { d.method("Loud", &Handlers::Loud).method("Quiet", &Handlers::Quiet); }
};
THROTTLE_COMPONENT(Handlers)

class ClickSoundTest : public FrontendTest {};

TEST_F(ClickSoundTest, APressClicksOnceWhetherOrNotItsHandlerClicks) {
    struct Case {
        const char* handler;
        bool withSoundManager;
        int clicks;
    };
    const Case cases[] = {{"Quiet", true, 1}, {"Loud", true, 1}, {"Quiet", false, 0}};
    for (const Case& c : cases) {
        freshCase();
        if (c.withSoundManager) addSound();
        auto* handlers = add<Handlers>(object("Handlers"));
        Button* button = this->button("Button");
        button->onClick.add(wire(handlers, c.handler));
        add<ClickSound>(static_cast<engine::Object*>(&button->gameObject()));
        start();
        frames(1);
        button->click();
        EXPECT_EQ(handlers->calls, 1) << c.handler;
        EXPECT_EQ(clicks(), c.clicks) << c.handler << (c.withSoundManager ? "" : " without a sound manager");
        frames(1);
        button->click();
        EXPECT_EQ(clicks(), 2 * c.clicks) << c.handler << ": the next press clicks again";
    }
}

TEST_F(ClickSoundTest, TheMusicCuePicksTheScreensMusic) {
    SoundManager* sm = addSound();
    add<MusicCue>(object("Cue"));
    start();
    frames(1);
    EXPECT_FALSE(sm->mainMenuSound->activeSelf());
    EXPECT_TRUE(sm->gamePlaySound->activeSelf());
}

TEST_F(ClickSoundTest, TheStoredEffectsVolumeIsAppliedWhenTheSoundManagerStarts) {
    struct Case {
        float stored;  // below 0: not stored
        float applied;
    };
    for (Case c : {Case{-1, 1.0f}, Case{0.3f, 0.3f}, Case{0, 0}}) {
        freshCase();
        if (c.stored >= 0) prefs.setFloat(Keys::sfxVolume, c.stored);
        audio.setSfxVolume(0.77f);
        addSound();
        start();
        EXPECT_FLOAT_EQ(audio.sfxVolume(), c.applied) << c.stored;
    }
}

}  // namespace
