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

namespace tools {
namespace {

bool slide(HeadlessHost& host, const std::vector<Word>& args, std::string& failure) {
    auto value = args.size() == 2 ? scriptNumber(args[1]) : std::nullopt;
    if (!value) {
        failure = "usage: slide PATH VALUE";
        return false;
    }
    SceneObject* o = host.runtime().world().find(args[0].text);
    Slider* slider = o ? o->getComponent<Slider>() : nullptr;
    if (!o || !o->activeInHierarchy() || !slider || !slider->enabled()) {
        failure = args[0].text + (!o ? " is not there" : !o->activeInHierarchy() ? " is hidden" : " has no slider");
        return false;
    }
    slider->setValue(static_cast<float>(*value));
    return true;
}

[[maybe_unused]] const bool registered = registerScriptCommand("slide", &slide);

}  // namespace
}  // namespace tools
