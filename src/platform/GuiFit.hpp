// Fitting a panel's rectangles to the screen's density. The panels lay their controls out
// as fractions of the screen; on a dense screen those can come out too small for a finger
// or too small to read. Each control that falls short grows around its own centre to the
// size it needs, stays on the screen, and moves off whatever it would then cover. Controls
// that are large enough keep their rectangles.
#pragma once

#include "Math.hpp"

#include <cstddef>
#include <string_view>

namespace ot {

class Gui;
class Texture;

// The smallest short side of a control a finger uses, and the smallest capital height of
// words, in millimetres.
constexpr float kFingerMm = 7.0f;
constexpr float kCapitalMm = 2.0f;

struct FitItem {
    // An obstacle is something else on the screen that takes touches (a touch region):
    // it never moves, and whatever lies over it moves off it.
    enum Kind { Label, Button, Toggle, Slider, Obstacle };
    Kind kind = Label;
    Rect rect;                     // in: the panel's rectangle; out: where to draw it
    Texture* picture = nullptr;    // the words of a label, button or toggle
    std::string_view text;         // the words of a text toggle
    bool grown = false;            // out: it did not keep its rectangle

    FitItem() = default;
    FitItem(Kind k, Rect r, Texture* pic = nullptr, std::string_view words = {})
        : kind(k), rect(r), picture(pic), text(words) {}
};

// Sizes the items for the density of the GUI and keeps the grown ones apart and on screen.
void fitToDensity(const Gui& gui, FitItem* items, size_t count);

// The part of a label's rectangle its picture covers (fitted, left-aligned, centred
// vertically), as the GUI draws it.
Rect labelArea(const Texture* picture, Rect r);

}  // namespace ot
