// Where the options screen's settings panel puts its controls. Everything is laid out from
// half the screen width and height (whole halves: an odd width drops its odd pixel), in
// single precision and in the order the expressions are written, so a rectangle lands on
// the same pixel on every platform.
#pragma once

#include "platform/Math.hpp"

struct SettingsPanelLayout {
    ot::Rect musicLabel;
    ot::Rect musicSlider;
    ot::Rect soundLabel;
    ot::Rect soundSlider;
    ot::Rect curvesLabel;
    ot::Rect curvesSlider;
    ot::Rect autoCurves;
    ot::Rect english;
    ot::Rect portugues;
    ot::Rect inertiaLabel;
    ot::Rect inertiaSlider;
    ot::Rect steeringLabel;
    ot::Rect steeringSlider;
};

SettingsPanelLayout settingsPanelLayout(int screenWidth, int screenHeight);

// The two language toggles side by side: the English one ends before the Portuguese tick
// box, the Portuguese one before the right edge of the screen, so each is clicked on its
// own box and word and both are seen whole.
void separateLanguageToggles(SettingsPanelLayout& layout, int screenWidth);

// Slider ends (left, right). The divisors run from the larger value at the left, so moving
// right steers faster and pushes harder; the curve slider runs from level 3 to level -3.
namespace panel {
constexpr float kVolumeLeft = 0, kVolumeRight = 1;
constexpr float kCurveLeft = 3, kCurveRight = -3;
constexpr float kInertiaLeft = 6, kInertiaRight = 1;
constexpr float kSteeringLeft = 6, kSteeringRight = 1.5f;
}  // namespace panel
