// `slide PATH VALUE`: moves the slider at PATH to VALUE as a drag along it
// does (clamped to its range; its change event fires when the value
// changes). Fails when the object is absent or hidden or has no slider.
#include <string>
#include <vector>

#include "engine/world.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "tools/field_values.h"
#include "tools/headless_host.h"
#include "tools/script_commands.h"
#include "tools/state_paths.h"

namespace tools {
namespace {

bool slide(HeadlessHost& host, const std::vector<Word>& args, std::string& failure) {
    auto value = args.size() == 2 ? scriptNumber(args[1]) : std::nullopt;
    if (!value) {
        failure = "usage: slide PATH VALUE";
        return false;
    }
    std::string why;
    SceneObject* o = resolveObject(host.runtime().world(), args[0].text, why);
    if (!o) {
        failure = why;
        return false;
    }
    Slider* slider = o->getComponent<Slider>();
    if (!o->activeInHierarchy() || !slider || !slider->enabled()) {
        failure = args[0].text + (!o->activeInHierarchy() ? " is hidden" : " has no slider");
        return false;
    }
    slider->setValue(static_cast<float>(*value));
    return true;
}

[[maybe_unused]] const bool registered = registerScriptCommand("slide", &slide);

}  // namespace
}  // namespace tools
