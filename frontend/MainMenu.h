// The main menu: play, the settings (volume, control scheme, graphics
// highlight), dialogs, outside links, the coin video and the menu
// interstitial.
#pragma once

#include <string>
#include <vector>

#include "frontend/Scenes.h"
#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/ui_widgets.h"

class SceneObject;

class MainMenu : public Component {
public:
    static constexpr int videoCoins = 200;

    Scenes NextScene = Scenes::PlayerSelection;  // the play button's target
    Ref<SceneObject> SettingDialogue;
    Ref<SceneObject> ExitDialogue;
    Ref<SceneObject> Shop;
    Ref<SceneObject> LoadingScreen;  // shown while leaving for NextScene
    Ref<Slider> volumeSlider;
    Ref<Slider> sfxSlider;                        // sound-effects volume
    std::vector<Ref<SceneObject>> Glow;           // one highlight per control scheme
    std::vector<Ref<SceneObject>> Graphics_Glow;  // one highlight per graphics choice

    void onStart() override;
    void onFrame() override;

    void PlayBtn();
    // Scheme 0, 1 or 2: lights its highlight and stores it; anything else does nothing.
    void SetControl(int R);
    // The same for the graphics highlight; the quality level is GraphicSetting's.
    void SetGraphs(int R);
    // Applies the slider's value to the master volume and stores it.
    void changeVolume();
    void Savevol();
    // Puts the stored music and sound-effects volumes into their sliders.
    void LoadSound();
    // Applies the sound-effects slider's value and stores it under "sfxVolume".
    void changeSfxVolume();
    void DialogueOpen(SceneObject* dialogue);
    // Opens an http or https address; anything else is logged and refused.
    void openLink(const std::string& link);
    void Exit();
    void ShowInt();
    void LoadAd();
    void WatchVideo();
    // The coin video's reward; runs only through the ad facade's reward callback.
    void adCash();
    void playBtnSound();
    void InitializeUI();

    static void declare(ClassDecl<MainMenu>& d);

private:
    void check(DataProblems& out) const;
};

// True for an http or https address with a host and no blank or control character.
bool isWebAddress(const std::string& link);
