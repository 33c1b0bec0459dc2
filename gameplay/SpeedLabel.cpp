/*
 * Reads the player's vehicle speed each frame and rewrites the label only when the rounded figure
 * changes; without a vehicle the figure is 0.
 */
#include "gameplay/SpeedLabel.h"

#include <cmath>

#include "gameplay/LevelPlay.h"
#include "platform/vehicle_controller.h"

namespace {
constexpr float kKmhPerMs = 3.6f;

// The sign is dropped, so reversing at -10 m/s reads 36.
int kmh(float metresPerSecond) { return static_cast<int>(std::lround(std::abs(metresPerSecond) * kKmhPerMs)); }
}  // namespace

std::string SpeedLabel::textFor(float metresPerSecond) const {
    return std::to_string(kmh(metresPerSecond)) + " " + unit;
}

void SpeedLabel::onFrame() {
    Text* text = label.get();
    if (!text) return;
    VehicleController* car = playerVehicleController();
    const float speed = car ? car->speed() : 0.0f;
    // shown_ starts at -1, which kmh does not return for ordinary speeds, so the first figure gets
    // written.
    if (kmh(speed) == shown_) return;
    shown_ = kmh(speed);
    text->text = textFor(speed);
}

void SpeedLabel::declare(ClassDecl<SpeedLabel>& d) {
    d.field("label", &SpeedLabel::label).field("unit", &SpeedLabel::unit);
}

THROTTLE_COMPONENT(SpeedLabel)
