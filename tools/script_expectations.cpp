// Expectations about what the player sees that no declared field holds:
//   expect material OBJECT[:INDEX] colour ==|!= "#RRGGBB[AA]"
//   expect banner shown|hidden|absent [ANCHOR]
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/model.h"
#include "engine/render_components.h"
#include "platform/ad_network.h"
#include "platform/scene_object.h"
#include "services/ad_simulation.h"
#include "tools/ads_extension.h"
#include "tools/field_values.h"
#include "tools/headless_host.h"
#include "tools/script_commands.h"
#include "tools/state_paths.h"

namespace tools {
namespace {

// The standard sRGB curve from a linear channel: a straight segment near black, a power curve
// above it. Linear 0.5 becomes about 0.735. The input is clamped first, so the result stays within
// 0 to 1.
float toSrgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

// One material as the expectation sees it: the name is used for lookup by name and in messages,
// the colour is the one compared.
struct ShownMaterial {
    std::string name;
    Color color;
};

// The materials an object is drawn with, in the colours the window draws
// them: a primitive's one colour (its shared material's, else its own), a
// model's materials in file order as content writes colours (sRGB), the
// paint in place of the "Body" material's colour.
bool shownMaterials(const SceneObject& o, std::vector<ShownMaterial>& out, int& preferred, std::string& failure) {
    // The first mesh or model renderer in component order decides the answer; later ones are not
    // looked at.
    for (int i = 0; i < o.componentCount(); ++i) {
        Component* c = o.component(i);
        if (auto* mesh = dynamic_cast<engine::MeshRenderer*>(c)) {
            out.push_back({mesh->material.empty() ? "(its own colour)" : mesh->material, mesh->drawColor()});
            // A primitive yields exactly one entry, so it is the default and the script needs no
            // index.
            preferred = 0;
            return true;
        }
        if (auto* model = dynamic_cast<engine::ModelRenderer*>(c)) {
            const engine::Model* m = model->loaded();
            // Without a loaded model there are no material colours to compare, so the expectation
            // fails with the model's own problem text.
            if (!m) {
                failure = o.path() + " draws a placeholder: " + model->problem();
                return false;
            }
            Color paint;
            const bool painted = model->paint(paint);
            for (std::size_t k = 0; k < m->materials.size(); ++k) {
                const float* b = m->materials[k].baseColor;
                // Only red, green and blue go through the curve; alpha is carried over unchanged.
                Color shown{toSrgb(b[0]), toSrgb(b[1]), toSrgb(b[2]), b[3]};
                // The paint is taken as it is, without conversion, and the entry keeps the
                // material's name, so it can still be picked by that name.
                if (painted && static_cast<int>(k) == m->bodyMaterial()) shown = paint;
                out.push_back({m->materials[k].name, shown});
            }
            // The default is the body material, else the only material there is. -1 means no
            // default: a model with three materials and no body makes the caller ask for an index
            // or a name.
            preferred = m->bodyMaterial() >= 0 ? m->bodyMaterial() : (out.size() == 1 ? 0 : -1);
            if (out.empty()) {
                failure = o.path() + "'s model has no materials (drawn in the default white)";
                return false;
            }
            return true;
        }
    }
    failure = o.path() + " has no MeshRenderer or ModelRenderer";
    return false;
}

// Gives text such as "0 Glass, 1 Body", whose numbers and names are both accepted after the colon.
std::string materialList(const std::vector<ShownMaterial>& all) {
    std::string s;
    for (std::size_t i = 0; i < all.size(); ++i) s += (s.empty() ? "" : ", ") + std::to_string(i) + " " + all[i].name;
    return s;
}

// Works in three steps: prove that the colour word can be read, find the object and pick one of
// its materials, then compare the same word with the colour drawn.
bool expectMaterial(HeadlessHost& host, const std::vector<Word>& a, std::string& failure) {
    const char* usage = "usage: expect material OBJECT[:INDEX] colour ==|!= \"#RRGGBB[AA]\"";
    if (a.size() != 4 || (a[1].text != "colour" && a[1].text != "color") || (a[2].text != "==" && a[2].text != "!=")) {
        failure = usage;
        return false;
    }
    // The colour is read first: a line that cannot be read stops the script whatever the state.
    Color probe;
    // The slot only points at a colour. It first points at `probe` to try out the word, and later
    // at the observed colour, so both must outlive the comparisons that use them.
    FieldSlot slot;
    slot.type = &typeOf<Color>();
    slot.address = &probe;
    slot.path = "the material's colour";
    const CompareOp op = a[2].text == "==" ? CompareOp::Eq : CompareOp::Ne;
    bool holds = false;
    // Only the success of the parse matters here; `holds` is overwritten by the real comparison
    // below. Putting the usage text in front of the reason is what makes the failure stop the
    // script.
    if (!compareValue(slot, op, a[3], holds, failure)) {
        failure = std::string(usage) + " (" + failure + ")";
        return false;
    }
    if (!host.launched()) {
        failure = "the app is not running";
        return false;
    }
    std::string path = a[0].text, index;
    // Splits at the last colon: "Car/Hull:2" becomes "Car/Hull" and "2". A path that starts with
    // '@' is kept whole and so carries no index. Nothing after the colon counts as no index given.
    if (auto colon = path.rfind(':'); colon != std::string::npos && path[0] != '@') {
        index = path.substr(colon + 1);
        path.resize(colon);
    }
    SceneObject* o = resolveObject(host.runtime().world(), path, failure);
    if (!o) return false;
    std::vector<ShownMaterial> all;
    int pick = -1;
    if (!shownMaterials(*o, all, pick, failure)) return false;
    if (!index.empty()) {
        // Drops the default, so an index or name that matches nothing is reported instead of
        // falling back to the body material.
        pick = -1;
        // Digits alone are always a position in the list, so a material whose name is only digits
        // has to be picked by its index.
        if (std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            // The length limit keeps stoi from overflowing; a longer number leaves -1 and is
            // reported as no such material.
            if (index.size() < 6) pick = std::stoi(index);
            if (pick >= static_cast<int>(all.size())) pick = -1;
        } else {
            // With duplicate names the first in file order wins.
            for (std::size_t i = 0; i < all.size() && pick < 0; ++i)
                if (all[i].name == index) pick = static_cast<int>(i);
        }
        if (pick < 0) {
            failure = o->path() + " has no material " + index + " (materials: " + materialList(all) + ")";
            return false;
        }
    } else if (pick < 0) {
        failure = o->path() + " is drawn with " + std::to_string(all.size()) +
                  " materials and none is the paint; say which with OBJECT:INDEX or OBJECT:NAME (materials: " +
                  materialList(all) + ")";
        return false;
    }
    const ShownMaterial& m = all[static_cast<std::size_t>(pick)];
    Color observed = m.color;
    slot.address = &observed;
    if (!compareValue(slot, op, a[3], holds, failure)) return false;
    if (holds) return true;
    failure = "expected " + a[2].text + " \"" + a[3].text + "\", observed \"" + describeValue(*slot.type, &observed) +
              "\" (material " + std::to_string(pick) + " " + m.name + ")";
    return false;
}

// What the player sees of the primary network's banners: one is shown when
// it has an ad and is not hidden.
bool expectBanner(HeadlessHost& host, const std::vector<Word>& a, std::string& failure) {
    const std::string want = a.empty() ? "" : a[0].text;
    if ((a.size() != 1 && a.size() != 2) || (want != "shown" && want != "hidden" && want != "absent")) {
        failure = "usage: expect banner shown|hidden|absent [ANCHOR]";
        return false;
    }
    std::string anchor = a.size() == 2 ? a[1].text : "";
    if (!anchor.empty()) {
        bool known = false;
        std::string names;
        // Walks the positions from 0 up to Center, so a position numbered above Center would be
        // refused here as unknown.
        for (int p = 0; p <= static_cast<int>(AdPosition::Center); ++p) {
            const char* n = adPositionName(static_cast<AdPosition>(p));
            known = known || anchor == n;
            names += std::string(" ") + n;
        }
        // Absence is judged over all banners at once, which is why an anchor is refused with it.
        if (!known || want == "absent") {
            failure = want == "absent" ? "usage: expect banner absent (an absent banner has no anchor)"
                                       : "usage: expect banner shown|hidden [ANCHOR]: no banner anchor is named \"" +
                                             anchor + "\" (anchors:" + names + ")";
            return false;
        }
    }
    services_impl::AdSimulation* ads = adSimulation(host);
    if (!ads) {
        failure = "not available yet: no ad networks in this host";
        return false;
    }
    const auto banners = ads->primary().banners();
    bool shown = false;
    std::string observed;
    for (const auto& b : banners) {
        const bool here = anchor.empty() || anchor == adPositionName(b.position);
        // A banner set visible but still without an ad shows the player nothing, so it counts as
        // hidden.
        const bool visible = b.loaded && b.visible;
        if (here && visible) shown = true;
        // Every banner is listed, including those at other anchors, so a failure shows where the
        // banner really is.
        observed += std::string(observed.empty() ? "" : "; ") +
                    (b.size == AdSize::MediumRectangle ? "a medium rectangle" : "a banner") + " at " +
                    adPositionName(b.position) + ", " + (b.loaded ? "loaded" : "not loaded") + ", " +
                    (visible ? "shown" : "hidden");
    }
    if (observed.empty()) observed = "no banner";
    // Without an anchor, one banner that is loaded but not visible satisfies "hidden", while an
    // empty list satisfies only "absent".
    const bool holds = want == "shown" ? shown : want == "hidden" ? !banners.empty() && !shown : banners.empty();
    if (holds) return true;
    failure = "expected a banner " + want + (anchor.empty() ? "" : " at " + anchor) + ", observed " + observed;
    return false;
}

[[maybe_unused]] const bool registered = registerScriptCommand("expect material", &expectMaterial, true) &&
                                         registerScriptCommand("expect banner", &expectBanner, true);

}  // namespace
}  // namespace tools
