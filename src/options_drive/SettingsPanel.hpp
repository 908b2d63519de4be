// The options screen's settings card: the settings down a list, like a phone's settings
// page. Each caption stands beside its slider where the card is wide enough for both, else
// just over it; each tick box is joined to its word; every caption has capitals of one
// size; rows are a finger tall. A list taller than the card scrolls, by a swipe on it or by
// its scroll bar.
#pragma once

#include "platform/Math.hpp"

namespace ot {
class Gui;
class Texture;
}  // namespace ot

struct SettingsCard {
    ot::Rect area;  // the card on the screen
    ot::Rect scrollBar;  // beside the rows when they do not all fit, else empty
    // The rows' places with the list scrolled to its top, in drawing order.
    ot::Rect musicLabel, musicSlider;
    ot::Rect soundLabel, soundSlider;
    ot::Rect curvesLabel, curvesSlider;
    ot::Rect autoCurves;
    ot::Rect tilt;  // tilt steering: empty where the device has no motion sensor
    ot::Rect english, portugues;
    ot::Rect inertiaLabel, inertiaSlider;
    ot::Rect steeringLabel, steeringSlider;
    float wordHeight = 0;  // the height every caption and toggle word is drawn at
    float listHeight = 0;  // from the top of the first row to the bottom of the last
};

// The words the card shows, for their widths.
struct SettingsWords {
    ot::Texture *music = nullptr, *sound = nullptr, *curves = nullptr, *english = nullptr, *portugues = nullptr,
                *inertia = nullptr, *steering = nullptr;
    float autoCurvesWidth = 0;  // the auto-curves toggle's text, pixels
    float tiltWidth = 0;  // the tilt steering toggle's widest text, pixels (0: no such row)
};

// The card's rows laid out in an area of the screen, at the GUI's density.
SettingsCard settingsCard(const ot::Gui& g, ot::Rect area, const SettingsWords& words);

// Slider ends (left, right). The divisors run from the larger value at the left, so moving
// right steers faster and pushes harder; the curve slider runs from level 3 to level -3.
namespace panel {
constexpr float kVolumeLeft = 0, kVolumeRight = 1;
constexpr float kCurveLeft = 3, kCurveRight = -3;
constexpr float kInertiaLeft = 6, kInertiaRight = 1;
constexpr float kSteeringLeft = 6, kSteeringRight = 1.5f;
}  // namespace panel
