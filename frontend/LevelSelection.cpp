/*
 * Turns the buttons under two panels into two sorted level lists, opens or locks them, and carries
 * a click through to the next screen. On start each panel's buttons are collected and given
 * listeners, and only then are the lists hidden behind the mode choice. playMode stores the mode
 * and shows that mode's list; a level button calls PlayLevel, which keeps the index in L and hands
 * PlayLevelNew to the ad handler as the continuation. PlayLevelNew reads the stored mode back to
 * decide which saved level receives L, so the mode must be stored before a level is picked.
 */
#include "frontend/LevelSelection.h"

#include <algorithm>
#include <charconv>

#include "ads/Handler.h"
#include "core/Keys.h"
#include "core/SaveData.h"
#include "frontend/LoadScene.h"
#include "frontend/ScreenHelpers.h"
#include "frontend/SoundManager.h"
#include "platform/audio_out.h"
#include "platform/game_clock.h"
#include "platform/prefs_store.h"
#include "platform/process_state.h"

Ref<LevelSelection> LevelSelection::instance;

// The static is not tied to one component's life, so a process-state reset has to clear it
// separately.
THROTTLE_ON_RESET(LevelSelection) { LevelSelection::instance.reset(); }

// The controller is looked up at click time; when it is gone the click does nothing.
void LevelButtonListener::operator()() const {
    if (LevelSelection* c = controller.get()) c->PlayLevel(LevelIndex);
}

void LevelButtonListener::declare(RecordDecl<LevelButtonListener>& d) {
    d.named("LevelButtonListener")
        .field("LevelIndex", &LevelButtonListener::LevelIndex)
        .field("controller", &LevelButtonListener::controller);
}

// The whole name must be one number that fits an int: "7" and "07" both give 7, while "7a", an
// empty name and an overflowing number give none.
std::optional<int> LevelSelection::levelNumber(const std::string& name) {
    const char* first = name.data();
    const char* last = first + name.size();
    // std::from_chars accepts a leading minus but not a plus, so the plus is skipped here.
    if (first != last && *first == '+') ++first;
    int value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // The end check is what refuses trailing characters: for "7a" the parse itself succeeds and
    // stops at the "a".
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

namespace {
// Level buttons in hierarchy order, parent before children, active objects only.
void collectActive(SceneObject& o, std::vector<Button*>& out) {
    // Returning here drops the whole subtree, so an active button under an inactive parent is not
    // collected.
    if (!o.activeSelf()) return;
    for (int i = 0, n = o.componentCount(); i < n; ++i)
        if (auto* b = dynamic_cast<Button*>(o.component(i))) out.push_back(b);
    for (int i = 0, n = o.childCount(); i < n; ++i) collectActive(*o.child(i), out);
}

// Reports data problems for one panel without changing it. It walks the same active buttons as
// cache, but looks at the panel's own active flag and not at its ancestors'. An unset panel
// passes.
void checkPanel(const Ref<SceneObject>& panel, const char* field, DataProblems& out) {
    SceneObject* p = panel.get();
    if (!p) return;
    std::vector<Button*> buttons;
    collectActive(*p, buttons);
    for (Button* b : buttons) {
        const std::string& name = b->gameObject().name();
        if (!LevelSelection::levelNumber(name))
            out.push_back({field, "level buttons named by their level number; \"" + b->gameObject().path() +
                                      "\" is not a decimal integer"});
        // initLocks reaches these two by position, child 0 and child 1, so their order matters as
        // well as their number.
        if (b->gameObject().childCount() < 2)
            out.push_back({field, "level buttons with two children (open look, lock badge); \"" +
                                      b->gameObject().path() + "\" has " +
                                      std::to_string(b->gameObject().childCount())});
    }
}

void setChildShown(Button& b, int index, bool shown) {
    if (SceneObject* c = b.gameObject().child(index)) c->setActive(shown);
}
}  // namespace

void LevelSelection::onCreate() { instance = this; }

void LevelSelection::onStart() {
    // Time scale and audio pause are set outright, so the screen runs normally whatever state the
    // previous one left them in.
    services().clock->setTimeScale(1);
    services().audio->setPaused(false);
    setShown(LoadingScreen, false);
    // Collected before LevelsInit hides the lists: only buttons active now take part.
    CacheButtons();
    CacheButtonsChase();
    LevelsInit();
    LevelsInitChase();
}

// Fills one list from its panel and wires the clicks. It appends to the list and adds listeners,
// so it is meant to run once per list. A panel that is unset or hidden, itself or through a
// parent, contributes nothing.
void LevelSelection::cache(const Ref<SceneObject>& panel, std::vector<Ref<Button>>& buttons) {
    SceneObject* p = panel.get();
    if (!p || !p->activeInHierarchy()) return;
    std::vector<Button*> found;
    collectActive(*p, found);
    std::vector<std::pair<int, Button*>> keyed;
    for (Button* b : found) {
        if (auto n = levelNumber(b->gameObject().name()))
            keyed.emplace_back(*n, b);
        else
            logError("LevelSelection: level button \"" + b->gameObject().path() +
                     "\" is not named by a decimal level number; it is left out");
    }
    // Sorting by number makes 10 follow 9, where sorting by name would put it after 1. Buttons
    // with the same number keep their hierarchy order.
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [n, b] : keyed) buttons.emplace_back(b);
    // A listener carries the button's position in the sorted list, not the number in its name:
    // buttons named 1, 2 and 5 send 0, 1 and 2. These are the same indices initLocks compares with
    // its limits.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (Button* b = buttons[i].get())
            b->addListener(LevelButtonListener{static_cast<int>(i), Ref<LevelSelection>(this)});
}

void LevelSelection::CacheButtons() { cache(LevelsPanel, LevelButtons); }
void LevelSelection::CacheButtonsChase() { cache(LevelsPanelChase, LevelButtonsChase); }

// Resets the screen to the mode choice and sets each button's state. `playable` caps the list by
// screen data and `unlocked` is how many levels progress has opened; the second counts only when
// Locked is set.
void LevelSelection::initLocks(std::vector<Ref<Button>>& buttons, int playable, int unlocked,
                               const Ref<SceneObject>& list) {
    setShown(ModeSelection, true);
    setShown(list, false);
    int count = static_cast<int>(buttons.size());
    // Every button is locked first and the open ones are then released, so the result does not
    // depend on how the scene left them. A button opens only below both limits.
    if (Locked) {
        for (auto& r : buttons)
            if (Button* b = r.get()) {
                b->interactable = false;
                setChildShown(*b, 1, true);
            }
        for (int i = 0; i < count; ++i)
            if (Button* b = buttons[static_cast<std::size_t>(i)].get(); b && i < unlocked && i < playable) {
                b->interactable = true;
                setChildShown(*b, 1, false);
            }
        // An open tile shows its big number and reward (a locked one has its own on its cover),
        // and the star of a level already won: every open level before the one to play next.
        for (int i = 0; i < count; ++i)
            if (Button* b = buttons[static_cast<std::size_t>(i)].get()) {
                // With playable 10 and unlocked 3, tiles 0, 1 and 2 are open and tiles 0 and 1 get
                // the star. With unlocked 12, all ten are open and starred, because the level to
                // play next lies past the cap.
                const bool open = i < unlocked && i < playable;
                for (const char* part : {"Number", "Reward"})
                    if (SceneObject* o = b->gameObject().find(part)) o->setActive(open);
                if (SceneObject* star = b->gameObject().find("Cleared")) star->setActive(open && i < unlocked - 1);
            }
        return;
    }
    // Without Locked, progress is ignored and only the cap decides. Buttons past it stop
    // responding but keep the look the scene gave them, and no lock badge is touched.
    for (int i = 0; i < count; ++i) {
        Button* b = buttons[static_cast<std::size_t>(i)].get();
        if (!b) continue;
        b->interactable = i < playable;
        if (i < playable) setChildShown(*b, 0, true);
    }
}

void LevelSelection::LevelsInit() {
    initLocks(LevelButtons, PlayableLevels, SaveData::instance->Level(), LevelSelectionOld);
}

void LevelSelection::LevelsInitChase() {
    initLocks(LevelButtonsChase, PlayableLevelsChase, SaveData::instance->LevelChase(), LevelSelectionChase);
}

// Both steps are needed to leave: the loading panel does the loading, and SceneName tells it which
// screen to load.
void LevelSelection::leaveFor(Scenes target) {
    setShown(LoadingScreen, true);
    LoadScene::SceneName = sceneName(target);
}

// The mode goes to two places: SaveData receives any value, while the preference that PlayLevelNew
// reads is written only for 1, 2 and 3. Any other value leaves the panels alone but still clicks.
void LevelSelection::playMode(int modeID) {
    SaveData::instance->setModeID(modeID);
    PrefsStore& prefs = *services().prefs;
    switch (modeID) {
        case 3:
            prefs.setInt(Keys::Mode, 3);
            leaveFor(NextScene);
            break;
        case 2:
            setShown(ModeSelection, false);
            setShown(LevelSelectionChase, true);
            prefs.setInt(Keys::Mode, 2);
            break;
        case 1:
            setShown(ModeSelection, false);
            setShown(LevelSelectionOld, true);
            prefs.setInt(Keys::Mode, 1);
            break;
        default:
            break;
    }
    playClickSound();
}

// The index must be kept in L because the continuation takes no level of its own. Without a
// handler the choice is remembered but no level starts.
void LevelSelection::PlayLevel(int level) {
    L = level;
    if (Handler* h = Handler::find()) h->ShowInt_MainMenu(AfterLoading(this, &LevelSelection::PlayLevelNew), false);
}

// Mode 1 and mode 2 keep separate current levels, so L goes to just one of them. For any other
// stored mode, including none stored, it returns before the click sound and the loading panel.
void LevelSelection::PlayLevelNew() {
    int mode = services().prefs->getInt(Keys::Mode, 0);
    if (mode == 1) {
        playClickSound();
        SaveData::instance->CurrentLevel = L;
    } else if (mode == 2) {
        playClickSound();
        SaveData::instance->CurrentLevelParkour = L;
    } else {
        return;
    }
    leaveFor(NextScene);
}

void LevelSelection::BackBtn() {
    setShown(LoadingScreen, true);
    playClickSound();
    LoadScene::SceneName = sceneName(PreviousScene);
}

void LevelSelection::SoundBtn() { playClickSound(); }

void LevelSelection::LoadAd() {
    if (Handler* h = Handler::find()) {
        h->LoadInterstitialAd();
        h->LoadInterstitialAd_MainMenu();
    }
}

// Both modes' panels obey the same naming and child rules; the field name passed along tells the
// two apart in the report.
void LevelSelection::check(DataProblems& out) const {
    checkPanel(LevelsPanel, "LevelsPanel", out);
    checkPanel(LevelsPanelChase, "LevelsPanelChase", out);
}

void LevelSelection::declare(ClassDecl<LevelSelection>& d) {
    d.field("PreviousScene", &LevelSelection::PreviousScene)
        .field("NextScene", &LevelSelection::NextScene)
        .field("Locked", &LevelSelection::Locked)
        .field("PlayableLevels", &LevelSelection::PlayableLevels)
        .field("PlayableLevelsChase", &LevelSelection::PlayableLevelsChase)
        .field("LoadingScreen", &LevelSelection::LoadingScreen)
        .field("LevelsPanel", &LevelSelection::LevelsPanel)
        .field("LevelsPanelChase", &LevelSelection::LevelsPanelChase)
        .field("ModeSelection", &LevelSelection::ModeSelection)
        .field("LevelSelectionOld", &LevelSelection::LevelSelectionOld)
        .field("LevelSelectionChase", &LevelSelection::LevelSelectionChase)
        .field("LevelButtons", &LevelSelection::LevelButtons)
        .field("LevelButtonsChase", &LevelSelection::LevelButtonsChase)
        .field("L", &LevelSelection::L)
        .method("playMode", &LevelSelection::playMode)
        .method("BackBtn", &LevelSelection::BackBtn)
        .method("SoundBtn", &LevelSelection::SoundBtn)
        .method("LoadAd", &LevelSelection::LoadAd)
        .method("PlayLevel", &LevelSelection::PlayLevel)
        .method("PlayLevelNew", &LevelSelection::PlayLevelNew)
        .validate(&LevelSelection::check);
}

THROTTLE_COMPONENT(LevelSelection)
