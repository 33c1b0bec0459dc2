// What the front-end screen tests share: an ad facade that records requests
// and lets the test grant rewards, the sound manager with a click clip, and
// small builders for buttons and labelled items.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ads/LoadingAds.h"
#include "frontend/SoundManager.h"
#include "platform/audio_out.h"
#include "platform/ui_widgets.h"
#include "tests/support/fake_ads.h"
#include "tests/support/fixture.h"

using TestAds = FakeAds;

class FrontendTest : public RuntimeTest {
protected:
    static constexpr const char* clickClip = "click";

    // A new app over a new device, for the next row of a table of cases.
    void freshCase() {
        TearDown();
        prefs = {};
        audio = {};
        quality = {};
        app = {};
        localClock = {};
        log.clear();
        SetUp();
    }

    // The facade with its loading overlay, as the first screen carries them; they survive screen changes.
    TestAds* addAds() {
        auto* root = object("Ads");
        auto* overlay = object("AdOverlay", root, false);
        auto* loading = add<LoadingAds>(overlay);
        auto* ads = add<TestAds>(root);
        ads->surviveScreenChanges = true;
        ads->Loading = overlay;
        loading->handler = ads;
        return ads;
    }

    // A sound manager with the click clip and both music objects (menu music shown).
    SoundManager* addSound(engine::Object* root = nullptr) {
        if (!root) root = object("Sound");
        auto* source = add<AudioSource>(root);
        source->playOnEnable = false;
        auto* sm = add<SoundManager>(root);
        sm->buttonMainSound = clickClip;
        sm->soundSource = source;
        sm->mainMenuSound = music("MenuMusic", "menu_music", root);
        sm->gamePlaySound = music("GameMusic", "game_music", root, false);
        return sm;
    }

    int clicks() const {
        const auto& shots = audio.oneShots();
        return static_cast<int>(std::count(shots.begin(), shots.end(), clickClip));
    }

    // An object with a Button.
    Button* button(const std::string& name, engine::Object* parent = nullptr, bool active = true) {
        return add<Button>(object(name, parent, active));
    }
    // An item whose first child carries a text label.
    engine::Object* labelled(const std::string& name, engine::Object* parent, const std::string& text) {
        auto* item = object(name, parent);
        add<Text>(object("Label", item))->text = text;
        return item;
    }
    static std::string labelOf(SceneObject* item) { return item->child(0)->getComponent<Text>()->text; }
    static bool shown(const SceneObject* o) { return o && o->activeSelf(); }

    // A call of `method` on `target`, as screen data wires it.
    static SceneEvent::Call wire(Component* target, const std::string& method, CallArg arg = CallArg::none()) {
        SceneEvent::Call c;
        c.target = target;
        c.method = method;
        c.arg = std::move(arg);
        return c;
    }

private:
    engine::Object* music(const std::string& name, const std::string& clip, engine::Object* parent,
                          bool active = true) {
        auto* o = object(name, parent, active);
        auto* src = add<AudioSource>(o);
        src->clip = clip;
        src->loop = true;
        return o;
    }
};
