// Input state for the current frame: axes, keys, pointer, tilt.
#pragma once

#include <string_view>

#include "platform/math.h"

// Key names used by the game. "Escape" is the system back key.
namespace keys {
constexpr std::string_view back = "Escape";
constexpr std::string_view leftArrow = "LeftArrow";
constexpr std::string_view rightArrow = "RightArrow";
constexpr std::string_view upArrow = "UpArrow";
constexpr std::string_view downArrow = "DownArrow";
constexpr std::string_view leftControl = "LeftControl";
constexpr std::string_view leftAlt = "LeftAlt";
constexpr std::string_view space = "Space";
constexpr std::string_view leftShift = "LeftShift";
}  // namespace keys

class TouchInput {
public:
    virtual ~TouchInput() = default;
    // "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel", ...; 0 when unknown.
    virtual float axis(std::string_view name) const = 0;
    virtual bool key(std::string_view name) const = 0;
    // The key went down in the current frame.
    virtual bool keyDown(std::string_view name) const = 0;
    // Pointer button held: 0 primary, 1 secondary, 2 middle.
    virtual bool pointerHeld(int button) const = 0;
    virtual Vector2 pointerPosition() const = 0;
    // Device tilt as gravity in device axes (x right, y up), 1 = 1 g.
    virtual Vector3 acceleration() const = 0;
};
