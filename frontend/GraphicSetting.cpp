/*
 * Maps three choices to platform quality levels and keeps the chosen one in prefs by name.
 * Enabling the component applies the stored name, while a press goes through updateGraphics, which
 * also stores it; both finish in showLook.
 */
#include "frontend/GraphicSetting.h"

#include <array>
#include <string_view>

#include "core/Keys.h"
#include "frontend/ScreenHelpers.h"
#include "frontend/SoundManager.h"
#include "platform/graphics_quality.h"
#include "platform/prefs_store.h"

namespace {
// The name is the stored form, so renaming a preset orphans choices already saved; the levels can
// be changed freely.
struct Preset {
    int qualityLevel;
    std::string_view name;
};
// Indexed by graphicID; the levels index the platform's table of quality presets.
constexpr std::array<Preset, 3> kPresets{{{1, "Low"}, {3, "Medium"}, {4, "High"}}};
}  // namespace

void GraphicSetting::onEnable() { loadGraphic(); }

void GraphicSetting::loadGraphic() {
    PrefsStore& prefs = *services().prefs;
    if (!prefs.hasKey(Keys::QualityLevel)) {
        // Goes through the press path, so the first enable also stores "High" and clicks.
        updateGraphics(2);
        return;
    }
    std::string stored = prefs.getString(Keys::QualityLevel);
    for (int id = 0; id < static_cast<int>(kPresets.size()); ++id) {
        // A stored name that matches no preset leaves both the quality level and the looks
        // unchanged.
        if (stored != kPresets[static_cast<std::size_t>(id)].name) continue;
        services().quality->setQualityLevel(kPresets[static_cast<std::size_t>(id)].qualityLevel);
        showLook(id);
        return;
    }
}

void GraphicSetting::updateGraphics(int graphicID) {
    if (graphicID < 0 || graphicID >= static_cast<int>(kPresets.size())) return;
    const Preset& p = kPresets[static_cast<std::size_t>(graphicID)];
    services().quality->setQualityLevel(p.qualityLevel);
    services().prefs->setString(Keys::QualityLevel, p.name);
    playClickSound();
    showLook(graphicID);
}

void GraphicSetting::showLook(int chosen) {
    // Must keep the order of kPresets. With 1 chosen, medium shows its element 0 and low and high
    // show their element 1.
    std::array<std::vector<Ref<SceneObject>>*, 3> groups{&lowGraphic, &mediumGraphic, &highGraphic};
    for (int g = 0; g < 3; ++g) {
        auto& looks = *groups[static_cast<std::size_t>(g)];
        bool isChosen = g == chosen;
        if (looks.size() > 0) setShown(looks[0], isChosen);
        if (looks.size() > 1) setShown(looks[1], !isChosen);
    }
}

void GraphicSetting::check(DataProblems& out) const {
    expectCount(out, "lowGraphic", lowGraphic.size(), 2);
    expectCount(out, "mediumGraphic", mediumGraphic.size(), 2);
    expectCount(out, "highGraphic", highGraphic.size(), 2);
}

void GraphicSetting::declare(ClassDecl<GraphicSetting>& d) {
    d.field("lowGraphic", &GraphicSetting::lowGraphic)
        .field("mediumGraphic", &GraphicSetting::mediumGraphic)
        .field("highGraphic", &GraphicSetting::highGraphic)
        .method("loadGraphic", &GraphicSetting::loadGraphic)
        .method("updateGraphics", &GraphicSetting::updateGraphics)
        .validate(&GraphicSetting::check);
}

THROTTLE_COMPONENT(GraphicSetting)
