/*
 * Keeps the table of script commands by name and serves three of them itself: one drives the input
 * axes and the tilt, two compare an object's world pose with expected numbers. Handlers enter the
 * table during static initialisation, and a lookup then hands back the entry to call. A handler
 * checks its words, needs a launched app before it touches input or the world, and returns false
 * with the reason in `failure`. Both pose expectations share one function and differ in how they
 * measure the distance.
 */
#include "tools/script_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/input_state.h"
#include "engine/runtime.h"
#include "platform/scene_object.h"
#include "platform/vehicle_controller.h"
#include "tools/field_values.h"
#include "tools/headless_host.h"
#include "tools/state_paths.h"

namespace tools {
namespace {
// The map is built on the first call, so a static initialiser in another source file can register
// before this file's own statics have run. The transparent comparator lets a string_view be looked
// up without making a string.
std::map<std::string, ScriptCommand, std::less<>>& registry() {
    static std::map<std::string, ScriptCommand, std::less<>> r;
    return r;
}
}  // namespace

// Always returns true, so the result can initialise a static and several calls can be chained with
// &&. Registering a name again replaces the handler and the expectation flag together.
bool registerScriptCommand(std::string name, ScriptCommandHandler handler, bool expectation) {
    if (!handler)
        registry().erase(name);
    else
        registry()[std::move(name)] = {std::move(handler), expectation};
    return true;
}

// The pointer leads into the map: registering other names leaves it valid, taking this name off
// does not.
const ScriptCommand* findScriptCommand(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

}  // namespace tools

// ------------------------------------------------------------------ commands served here

namespace tools {
namespace {

// Adding 0.0 turns a negative zero into a plain one: -0.00003 rounds to -0 and prints as "0".
// Values that are not finite skip the rounding and print as they are.
std::string number(double v) {
    // Poses are read to a tenth of a millimetre, so float noise prints as 0.
    if (std::isfinite(v)) v = std::round(v * 1e4) / 1e4 + 0.0;
    char buf[32];
    // Four significant digits, so 12.3456 prints as 12.35 and 12345.6 as 1.235e+04.
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

std::string triple(Vector3 v) { return number(v.x) + " " + number(v.y) + " " + number(v.z); }

// The device's tilt, as the tilt steering reads it: the sideways share of
// gravity, -1 (on its left edge) to 1 (on its right), the rest pointing down.
constexpr std::string_view kTilt = "Tilt";

// Runs before the launch check, so a misspelt axis is reported even when no app is running.
bool knownAxis(const std::string& name, std::string& failure) {
    if (name == kTilt) return true;
    for (std::string_view a : engine::axisNames())
        if (a == name) return true;
    failure = "no axis is named \"" + name + "\" (axes:";
    for (std::string_view a : engine::axisNames()) failure += " \"" + std::string(a) + "\"";
    failure += " \"" + std::string(kTilt) + "\")";
    return false;
}

// Keeps gravity at length 1: a sideways share of 0.6 gives (0.6, -0.8, 0).
Vector3 tilted(float x) { return {x, -std::sqrt(std::max(0.0f, 1.0f - x * x)), 0}; }

// "axis NAME VALUE" for the next frame; "axis hold NAME VALUE" until "axis release NAME".
bool axisCommand(HeadlessHost& host, const std::vector<Word>& a, std::string& failure) {
    const char* usage = "usage: axis NAME VALUE | axis hold NAME VALUE | axis release NAME";
    // Only the bare words are modes; an axis that is itself called "hold" can be named in quotes.
    bool hold = !a.empty() && !a[0].quoted && a[0].text == "hold";
    bool release = !a.empty() && !a[0].quoted && a[0].text == "release";
    // Index of the axis name. "axis hold Tilt 0.5" has three words, 1 + 2; "axis release Tilt" has
    // two, 1 + 1.
    std::size_t first = hold || release ? 1 : 0;
    if (a.size() != first + (release ? 1 : 2)) {
        failure = usage;
        return false;
    }
    const std::string& name = a[first].text;
    if (!knownAxis(name, failure)) return false;
    if (!host.launched()) {
        failure = "the app is not running (launch it first)";
        return false;
    }
    engine::InputState& input = host.runtime().input();
    const bool tilt = name == kTilt;
    if (release) {
        // A released tilt returns to gravity straight down, (0, -1, 0), not to a zero vector.
        if (tilt)
            input.setAcceleration(tilted(0));
        else
            input.setAxis(name, 0);
        return true;
    }
    auto v = scriptNumber(a[first + 1]);
    if (!v || !std::isfinite(*v)) {
        failure = "expected a number for the axis, got \"" + a[first + 1].text + "\"";
        return false;
    }
    if (tilt) {
        // Beyond 1 no unit vector has that sideways share; other axes take any finite number.
        if (*v < -1 || *v > 1) {
            failure = "a tilt runs from -1 to 1 (the sideways share of gravity), not " + a[first + 1].text;
            return false;
        }
        if (hold)
            input.setAcceleration(tilted(static_cast<float>(*v)));
        else
            input.pulseAcceleration(tilted(static_cast<float>(*v)));
        return true;
    }
    if (hold)
        input.setAxis(name, static_cast<float>(*v));
    else
        input.pulseAxis(name, static_cast<float>(*v));
    return true;
}

// "expect position|rotation PATH X Y Z [TOLERANCE]", world space; rotations in Euler degrees.
bool expectPose(bool rotation, HeadlessHost& host, const std::vector<Word>& a, std::string& failure) {
    if (a.size() != 4 && a.size() != 5) {
        failure = std::string("usage: expect ") + (rotation ? "rotation" : "position") + " PATH X Y Z [TOLERANCE]";
        return false;
    }
    // The last slot starts as the default tolerance, half a degree or 0.01 units, and a fifth word
    // overwrites it.
    double v[4] = {0, 0, 0, rotation ? 0.5 : 0.01};
    for (std::size_t i = 1; i < a.size(); ++i) {
        auto n = scriptNumber(a[i]);
        if (!n || (i == 4 && *n < 0)) {
            failure = "expected " + std::string(i == 4 ? "a tolerance of 0 or more" : "a number") + ", got \"" +
                      a[i].text + "\"";
            return false;
        }
        v[i - 1] = *n;
    }
    if (!host.launched()) {
        failure = "the app is not running";
        return false;
    }
    std::string why;
    SceneObject* o = resolveObject(host.runtime().world(), a[0].text, why);
    if (!o) {
        failure = why;
        return false;
    }
    Vector3 want{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
    if (rotation) {
        // Angles name a rotation more than one way, so the rotations themselves are compared.
        Quaternion got = o->rotation(), expected = Quaternion::euler(want.x, want.y, want.z);
        // A quaternion and its negative are the same rotation, hence the absolute value: 270 and
        // -90 degrees about one axis give a dot of -1 and count as 0 degrees apart.
        double dot = std::fabs(got.x * expected.x + got.y * expected.y + got.z * expected.z + got.w * expected.w);
        double apart = 2 * std::acos(std::min(1.0, dot)) * mathf::radToDeg;
        if (std::isfinite(apart) && apart <= v[3]) return true;
        failure = "expected rotation " + triple(want) + " within " + number(v[3]) + " degrees, observed " +
                  triple(got.eulerAngles()) + " (" + number(apart) + " degrees apart)";
        return false;
    }
    Vector3 got = o->position();
    // Straight-line distance, not a check per axis: 0.008 off on two axes is about 0.0113 apart
    // and misses the default tolerance.
    double apart = std::sqrt(double(got.x - want.x) * (got.x - want.x) + double(got.y - want.y) * (got.y - want.y) +
                             double(got.z - want.z) * (got.z - want.z));
    // A position holding NaN or infinity fails whatever the tolerance.
    if (std::isfinite(apart) && apart <= v[3]) return true;
    failure = "expected position " + triple(want) + " within " + number(v[3]) + ", observed " + triple(got) + " (" +
              number(apart) + " apart)";
    return false;
}

// The two-word names are single keys in the table, so the handlers' words start after "position"
// or "rotation".
[[maybe_unused]] const bool registered =
    registerScriptCommand("axis", axisCommand) &&
    registerScriptCommand(
        "expect position",
        [](HeadlessHost& h, const std::vector<Word>& a, std::string& f) { return expectPose(false, h, a, f); }, true) &&
    registerScriptCommand(
        "expect rotation",
        [](HeadlessHost& h, const std::vector<Word>& a, std::string& f) { return expectPose(true, h, a, f); }, true);

}  // namespace
}  // namespace tools
