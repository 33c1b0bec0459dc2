/*
 * Turns pointer presses and drags into steering, gas and brake inputs, and draws the controls that
 * take them. layout() has to run first, because hit-testing and drawing read the rectangles, wheel
 * circle and scale it stores. Presses, moves and releases maintain grabs_, the map from pointer to
 * held control, and held() derives from it both the keys apply() writes and the highlights draw()
 * shows. The wheel's turn and the tilt persist between frames; apply() eases them by the elapsed
 * time. All positions are window pixels with y growing downwards.
 */
#include "desktop/driving_controls.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/input_state.h"
#include "platform/vehicle_controller.h"

namespace desktop {
namespace {

constexpr float kPi = 3.14159265f;

// Degrees in -180..180.
float wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg < -180) deg += 360;
    return deg;
}

// Moves v by at most step and stops exactly on the target: 10 towards 0 with a step of 8 gives 2,
// then 0. A negative step would move it away instead.
float towards(float v, float target, float step) {
    return v < target ? std::min(v + step, target) : std::max(v - step, target);
}

ImU32 controlColour(bool held, float alpha = 1.0f) {
    return held ? IM_COL32(255, 180, 0, static_cast<int>(220 * alpha))
                : IM_COL32(20, 24, 36, static_cast<int>(150 * alpha));
}

void arrow(ImDrawList& dl, engine::UiRect r, bool pointsRight) {
    Vector2 c = r.centre();
    float s = r.width * 0.22f, d = pointsRight ? 1.0f : -1.0f;
    dl.AddTriangleFilled({c.x + d * s, c.y}, {c.x - d * s * 0.7f, c.y - s}, {c.x - d * s * 0.7f, c.y + s},
                         IM_COL32(255, 255, 255, 230));
}

void label(ImDrawList& dl, ImFont* font, float size, Vector2 centre, const char* text) {
    if (!font) return;
    // The huge width limit and the wrap width of 0 keep the text on one line, so its measured size
    // can be halved to centre it.
    ImVec2 ts = font->CalcTextSizeA(size, 1e9f, 0, text);
    dl.AddText(font, size, {centre.x - ts.x / 2, centre.y - ts.y / 2}, IM_COL32(255, 255, 255, 235), text);
}

void roundedPanel(ImDrawList& dl, engine::UiRect r, bool held, float rounding) {
    dl.AddRectFilled({r.x, r.y}, {r.x + r.width, r.y + r.height}, controlColour(held), rounding);
    dl.AddRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, IM_COL32(255, 255, 255, 90), rounding, 0, 2.0f);
}
}  // namespace

void DrivingControls::layout(Vector2 window, int scheme) {
    // Compared before scheme_ is overwritten. The pedals are let go too, and a finger still down
    // must press again, since move() ignores pointers without a grab.
    if (scheme != scheme_) releaseAll();
    scheme_ = scheme;
    engine::UiLayout ui(window);
    scale_ = ui.scale();
    const float s = scale_, w = ui.windowSize().x, h = ui.windowSize().y;
    // Reference units from a bottom corner to window pixels.
    auto fromLeft = [&](float x0, float y0, float width, float height) {
        // A rectangle's y is its top edge, so the height is added to the distance from the bottom.
        // With s = 1 and h = 1000, fromLeft(20, 30, 125, 125) covers y 845 to 970.
        return engine::UiRect{x0 * s, h - (y0 + height) * s, width * s, height * s};
    };
    auto fromRight = [&](float x0, float y0, float width, float height) {
        // x0 is the gap to the control's right edge: with s = 1 and w = 1600, fromRight(290, 30,
        // 130, 200) covers x 1180 to 1310.
        return engine::UiRect{w - (x0 + width) * s, h - (y0 + height) * s, width * s, height * s};
    };
    if (w / s < 900) {
        // A narrow canvas (a phone held upright): everything along the bottom edge, where the
        // thumbs are, the steering at the left and the pedals beside it, short of the
        // speedometer in the bottom-right corner (524 units from the left).
        left_ = fromLeft(20, 30, 125, 125);
        right_ = fromLeft(155, 30, 125, 125);
        brake_ = fromLeft(292, 30, 105, 140);
        gas_ = fromLeft(407, 30, 105, 200);
        // The circle covers 25 to 275 units from the left and so ends before the brake at 292. It
        // overlaps the two buttons, which partAt() tests only under their own scheme.
        wheelCentre_ = {150 * s, h - 160 * s};
        wheelRadius_ = 125 * s;
        return;
    }
    left_ = fromLeft(40, 130, 130, 130);
    right_ = fromLeft(195, 130, 130, 130);
    gas_ = fromRight(290, 30, 130, 200);
    brake_ = fromRight(440, 30, 120, 140);
    wheelCentre_ = {190 * s, h - 255 * s};
    wheelRadius_ = 125 * s;
}

engine::UiRect DrivingControls::rectOf(Part p) const {
    switch (p) {
        case Part::Left:
            return left_;
        case Part::Right:
            return right_;
        case Part::Gas:
            return gas_;
        case Part::Brake:
            return brake_;
        case Part::Wheel:
            return {wheelCentre_.x - wheelRadius_, wheelCentre_.y - wheelRadius_, 2 * wheelRadius_, 2 * wheelRadius_};
        case Part::None:
            break;
    }
    return {};
}

// The pedals are tested first and under every scheme. The wheel is hit by its circle, so the
// corners of the square from rectOf() do not count.
DrivingControls::Part DrivingControls::partAt(Vector2 at) const {
    if (gas_.contains(at)) return Part::Gas;
    if (brake_.contains(at)) return Part::Brake;
    if (scheme_ == VehicleSettings::kButtons) {
        if (left_.contains(at)) return Part::Left;
        if (right_.contains(at)) return Part::Right;
    }
    if (scheme_ == VehicleSettings::kSteeringWheel) {
        float dx = at.x - wheelCentre_.x, dy = at.y - wheelCentre_.y;
        if (dx * dx + dy * dy <= wheelRadius_ * wheelRadius_) return Part::Wheel;
    }
    return Part::None;
}

// 0 is right of the hub and 90 below it. On the left side the angle jumps between 180 and -180,
// which move() evens out with wrap().
float DrivingControls::angleAround(Vector2 at) const {
    // Window y grows downwards, so a growing angle turns clockwise.
    return std::atan2(at.y - wheelCentre_.y, at.x - wheelCentre_.x) * 180.0f / kPi;
}

bool DrivingControls::press(long pointer, Vector2 at) {
    Part p = partAt(at);
    if (p == Part::None) return false;
    // The wheel's first move counts from this angle, so grabbing the rim anywhere does not turn
    // it.
    grabs_[pointer] = Grab{p, angleAround(at)};
    return true;
}

void DrivingControls::move(long pointer, Vector2 at) {
    auto it = grabs_.find(pointer);
    if (it == grabs_.end()) return;
    Grab& g = it->second;
    if (g.part == Part::Wheel) {
        // Near the hub the angle jumps about; the wheel holds still there.
        float dx = at.x - wheelCentre_.x, dy = at.y - wheelCentre_.y;
        // 0.04 is 0.2 squared, a fifth of the radius. lastAngle stays as it was, so the first move
        // outside applies the whole difference, the short way round.
        if (dx * dx + dy * dy < 0.04f * wheelRadius_ * wheelRadius_) return;
        float a = angleAround(at);
        // Going from 175 to -175 degrees is a raw change of -350, which wrap() makes +10.
        // lastAngle advances even at the end stop, so turning back acts at once.
        wheelTurn_ = std::clamp(wheelTurn_ + wrap(a - g.lastAngle), -kWheelFullTurn, kWheelFullTurn);
        g.lastAngle = a;
        return;
    }
    // A finger slid off a pedal or button onto another takes that one (as on a phone).
    Part now = partAt(at);
    // Over empty space the old part stays held. The wheel can only be taken by a press.
    if (now != Part::None && now != Part::Wheel) g.part = now;
}

void DrivingControls::release(long pointer) { grabs_.erase(pointer); }

void DrivingControls::releaseAll() { grabs_.clear(); }

// Two pointers may hold the same part; it stays held until both have let go.
bool DrivingControls::held(Part p) const {
    for (auto& [id, g] : grabs_)
        if (g.part == p) return true;
    return false;
}

void DrivingControls::apply(engine::InputState& input, float steer, float dt) {
    input.setKey(std::string(vehicle_input::touchLeft), held(Part::Left));
    input.setKey(std::string(vehicle_input::touchRight), held(Part::Right));
    input.setKey(std::string(vehicle_input::touchGas), held(Part::Gas));
    input.setKey(std::string(vehicle_input::touchBrake), held(Part::Brake));
    // From the full 135 degrees the wheel is back in about 0.28 s.
    if (!held(Part::Wheel)) wheelTurn_ = towards(wheelTurn_, 0, kWheelReturn * dt);
    input.setAxis(std::string(vehicle_input::steeringWheel),
                  scheme_ == VehicleSettings::kSteeringWheel ? wheelTurn_ / kWheelFullTurn : 0.0f);
    // The "device" leans the way the player steers, at a hand's pace.
    tilt_ = towards(tilt_, std::clamp(steer, -1.0f, 1.0f) * kTiltAtFullSteer, kTiltRate * dt);
    // y is what remains of a vector 1 g long: a tilt of 0.5 leaves about -0.87.
    input.setAcceleration({tilt_, -std::sqrt(std::max(0.0f, 1.0f - tilt_ * tilt_)), 0});
}

void DrivingControls::draw(ImDrawList& dl, ImFont* font) const {
    const float s = scale_;
    roundedPanel(dl, gas_, held(Part::Gas), 12 * s);
    label(dl, font, 30 * s, gas_.centre(), "GAS");
    roundedPanel(dl, brake_, held(Part::Brake), 12 * s);
    label(dl, font, 26 * s, brake_.centre(), "BRAKE");
    switch (scheme_) {
        case VehicleSettings::kButtons:
            roundedPanel(dl, left_, held(Part::Left), 65 * s);
            arrow(dl, left_, false);
            roundedPanel(dl, right_, held(Part::Right), 65 * s);
            arrow(dl, right_, true);
            break;
        case VehicleSettings::kSteeringWheel: {
            bool grabbed = held(Part::Wheel);
            ImVec2 c{wheelCentre_.x, wheelCentre_.y};
            dl.AddCircleFilled(c, wheelRadius_, IM_COL32(20, 24, 36, 90), 48);
            // The ring is centred on 0.86 of the radius and 0.2 thick, so it spans 0.76 to 0.96
            // and stays inside the circle partAt() tests.
            dl.AddCircle(c, wheelRadius_ * 0.86f, grabbed ? IM_COL32(255, 180, 0, 235) : IM_COL32(235, 235, 240, 210),
                         48, wheelRadius_ * 0.2f);
            // Three spokes and a top marker turn with the wheel.
            float turn = wheelTurn_ * kPi / 180.0f;
            // With y downwards, -90 points straight up and the other two point down to the right
            // and left.
            for (float spoke : {-90.0f, 30.0f, 150.0f}) {
                float a = spoke * kPi / 180.0f + turn;
                dl.AddLine(c, {c.x + std::cos(a) * wheelRadius_ * 0.8f, c.y + std::sin(a) * wheelRadius_ * 0.8f},
                           IM_COL32(235, 235, 240, 200), wheelRadius_ * 0.09f);
            }
            float top = -kPi / 2 + turn;
            dl.AddCircleFilled({c.x + std::cos(top) * wheelRadius_ * 0.86f, c.y + std::sin(top) * wheelRadius_ * 0.86f},
                               wheelRadius_ * 0.1f, IM_COL32(255, 180, 0, 255));
            dl.AddCircleFilled(c, wheelRadius_ * 0.2f, IM_COL32(40, 44, 60, 230));
            break;
        }
        case VehicleSettings::kTilt: {
            // A phone outline leaning with the emulated tilt.
            Vector2 c = {wheelCentre_.x, wheelCentre_.y + 20 * s};
            // The tilt is the sine of the lean: 0.5 g draws the phone at 30 degrees.
            float a = std::asin(std::clamp(tilt_, -1.0f, 1.0f)), hw = 90 * s, hh = 48 * s;
            auto at = [&](float x, float y) {
                return ImVec2{c.x + x * std::cos(a) - y * std::sin(a), c.y + x * std::sin(a) + y * std::cos(a)};
            };
            dl.AddQuadFilled(at(-hw, -hh), at(hw, -hh), at(hw, hh), at(-hw, hh), IM_COL32(20, 24, 36, 150));
            dl.AddQuad(at(-hw, -hh), at(hw, -hh), at(hw, hh), at(-hw, hh), IM_COL32(235, 235, 240, 210), 4 * s);
            label(dl, font, 24 * s, c, "TILT");
            break;
        }
        default:
            break;
    }
}

}  // namespace desktop
