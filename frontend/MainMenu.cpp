/*
 * Runs the menu screen: start-up hides the dialogs, puts stored settings back into the highlights
 * and sliders, starts the menu music and requests ads. Later, button and slider handlers act on
 * one thing each and write changed settings straight to the preferences store, which is the state
 * they share with the next start. Ads go through the handler when one is found, with methods of
 * this class passed along as callbacks.
 */
#include "frontend/MainMenu.h"

#include <cctype>

#include "ads/Handler.h"
#include "core/Keys.h"
#include "core/SaveData.h"
#include "frontend/ScreenHelpers.h"
#include "frontend/SoundManager.h"
#include "platform/app_shell.h"
#include "platform/audio_out.h"
#include "platform/game_clock.h"
#include "platform/prefs_store.h"
#include "platform/scene_loader.h"
#include "platform/touch_input.h"

namespace {
// Lights highlight R of a row of three, stores R under `key`; other values change nothing.
void lightRow(std::vector<Ref<SceneObject>>& row, int R, std::string_view key) {
    // Checked before the loop, so a value such as 5 leaves both the lit highlight and the stored
    // number alone.
    if (R < 0 || R > 2) return;
    // R = 1 gives off, on, off. The loop follows the row's real size, so a short row is never
    // overrun, though R is still stored.
    for (int i = 0; i < static_cast<int>(row.size()); ++i) setShown(row[static_cast<std::size_t>(i)], i == R);
    services().prefs->setInt(key, R);
}
}  // namespace

void MainMenu::onStart() {
    services().clock->setTimeScale(1);
    InitializeUI();
    PrefsStore& prefs = *services().prefs;
    // SetControl and SetGraphs also write back what they are given, so after the first start both
    // keys exist with the value 0.
    SetControl(prefs.getInt(Keys::Control, 0));
    SetGraphs(prefs.getInt(Keys::Graphics, 0));
    // Has to come before LoadSound, whose own fallback for music is 0; otherwise a first start
    // would put the music slider at silence.
    if (!prefs.hasKey(Keys::musicVolume)) prefs.setFloat(Keys::musicVolume, 1.0f);
    LoadSound();
    if (SoundManager* s = SoundManager::instance.get())
        s->playMainMenuSound();
    else
        logError("MainMenu: no sound manager is alive at menu start");
    LoadAd();
}

// The back key only opens the exit dialog here; pressing it again does not close it. App and input
// are tested for null before either is used.
void MainMenu::onFrame() {
    AppShell* app = services().app;
    TouchInput* input = services().input;
    if (app && input && app->platform() == RuntimePlatform::Android && input->key(keys::back))
        setShown(ExitDialogue, true);
}

void MainMenu::InitializeUI() {
    setShown(SettingDialogue, false);
    setShown(ExitDialogue, false);
    setShown(Shop, false);
    setShown(LoadingScreen, false);
}

void MainMenu::PlayBtn() {
    playClickSound();
    // Shown before the load is requested, so the panel is already up when the loader takes over.
    setShown(LoadingScreen, true);
    services().loader->loadScene(sceneName(NextScene));
}

void MainMenu::SetControl(int R) { lightRow(Glow, R, Keys::Control); }
void MainMenu::SetGraphs(int R) { lightRow(Graphics_Glow, R, Keys::Graphics); }

// The slider's value is applied at once and then saved by Savevol; without a slider neither step
// does anything.
void MainMenu::changeVolume() {
    if (Slider* s = volumeSlider.get()) services().audio->setVolume(s->value);
    Savevol();
}

void MainMenu::Savevol() {
    if (Slider* s = volumeSlider.get()) services().prefs->setFloat(Keys::musicVolume, s->value);
}

void MainMenu::LoadSound() {
    if (Slider* s = volumeSlider.get()) s->setValue(services().prefs->getFloat(Keys::musicVolume, 0.0f));
    if (Slider* s = sfxSlider.get()) s->setValue(services().prefs->getFloat(Keys::sfxVolume, 1.0f));
}

void MainMenu::changeSfxVolume() {
    Slider* s = sfxSlider.get();
    if (!s) return;
    if (AudioOut* audio = services().audio) audio->setSfxVolume(s->value);
    services().prefs->setFloat(Keys::sfxVolume, s->value);
}

// The click sounds even when there is no dialog to open.
void MainMenu::DialogueOpen(SceneObject* dialogue) {
    playClickSound();
    if (dialogue) dialogue->setActive(true);
}

// Lower-cases a copy while scanning for forbidden characters, then matches the scheme against that
// copy, so capitals in the scheme are accepted. The caller still opens the original text, whose
// path may depend on case.
bool isWebAddress(const std::string& link) {
    std::string lower;
    for (char c : link) {
        auto u = static_cast<unsigned char>(c);
        // Bytes up to 0x20 cover space, tab and line breaks, and 0x7f is delete. Working on
        // unsigned char lets bytes above 0x7f through and keeps tolower within its defined range.
        if (u <= 0x20 || u == 0x7f) return false;
        lower += static_cast<char>(std::tolower(u));
    }
    for (std::string_view scheme : {"http://", "https://"}) {
        if (lower.rfind(scheme, 0) != 0) continue;
        std::string_view rest = std::string_view(lower).substr(scheme.size());
        // The host part ends at the first slash, question mark or hash. With none of them the
        // search gives npos and substr takes the whole rest. An empty part, or one that begins
        // with a port's colon, is refused.
        std::size_t hostEnd = rest.find_first_of("/?#");
        std::string_view authority = rest.substr(0, hostEnd);
        return !authority.empty() && authority[0] != ':';
    }
    return false;
}

void MainMenu::openLink(const std::string& link) {
    playClickSound();
    if (!isWebAddress(link)) {
        logError("MainMenu.openLink: refused to open \"" + link + "\": only http and https addresses are opened");
        return;
    }
    services().app->openURL(link);
}

void MainMenu::Exit() {
    playClickSound();
    services().app->quit();
}

void MainMenu::ShowInt() {
    // LoadAd is passed as the continuation, so new ads are requested once this one is dealt with.
    if (Handler* h = Handler::find()) h->ShowInt_MainMenu(AfterLoading(this, &MainMenu::LoadAd), false);
}

void MainMenu::LoadAd() {
    if (Handler* h = Handler::find()) {
        h->LoadInterstitialAd();
        h->LoadInterstitialAd_MainMenu();
    }
}

void MainMenu::WatchVideo() {
    // No coins are added at this point; adCash is handed over as the reward callback and adds the
    // 200.
    if (Handler* h = Handler::find()) h->ShowRewardedAdsBoth(RewardUserDelegate(this, &MainMenu::adCash));
}

void MainMenu::adCash() { SaveData::instance->addCoins(videoCoins); }

void MainMenu::playBtnSound() { playClickSound(); }

void MainMenu::check(DataProblems& out) const {
    // Three entries match the values 0 to 2 that lightRow accepts.
    expectCount(out, "Glow", Glow.size(), 3);
    expectCount(out, "Graphics_Glow", Graphics_Glow.size(), 3);
}

void MainMenu::declare(ClassDecl<MainMenu>& d) {
    d.field("NextScene", &MainMenu::NextScene)
        .field("SettingDialogue", &MainMenu::SettingDialogue)
        .field("ExitDialogue", &MainMenu::ExitDialogue)
        .field("Shop", &MainMenu::Shop)
        .field("LoadingScreen", &MainMenu::LoadingScreen)
        .field("volumeSlider", &MainMenu::volumeSlider)
        .field("sfxSlider", &MainMenu::sfxSlider)
        .field("Glow", &MainMenu::Glow)
        .field("Graphics_Glow", &MainMenu::Graphics_Glow)
        .method("PlayBtn", &MainMenu::PlayBtn)
        .method("SetControl", &MainMenu::SetControl)
        .method("SetGraphs", &MainMenu::SetGraphs)
        .method("changeVolume", &MainMenu::changeVolume)
        .method("Savevol", &MainMenu::Savevol)
        .method("LoadSound", &MainMenu::LoadSound)
        .method("changeSfxVolume", &MainMenu::changeSfxVolume)
        .method("DialogueOpen", &MainMenu::DialogueOpen)
        .method("openLink", &MainMenu::openLink)
        .method("Exit", &MainMenu::Exit)
        .method("ShowInt", &MainMenu::ShowInt)
        .method("LoadAd", &MainMenu::LoadAd)
        .method("WatchVideo", &MainMenu::WatchVideo)
        .method("adCash", &MainMenu::adCash)
        .method("playBtnSound", &MainMenu::playBtnSound)
        .method("InitializeUI", &MainMenu::InitializeUI)
        .validate(&MainMenu::check);
}

THROTTLE_COMPONENT(MainMenu)
